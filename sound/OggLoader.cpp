#include "sound/OggLoader.h"

#include "res/File.h"
#include "res/Log.h"
#include "sound/OggPages.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

// The functions are static because the decoder calls them through plain pointers; each gets its
// stream back from the self argument.
const mPlatform::sVorbisCallbacks cOggStream::kCallbacks = {&cOggStream::Read, &cOggStream::Seek,
                                                            &cOggStream::Close, &cOggStream::Tell};

bool cOggStream::Allocate(int32_t bytes)
{
    Free();
    if (bytes < 0) return false;
    allocation = new (std::nothrow) uint8_t[static_cast<size_t>(bytes) + 7];
    if (!allocation) return false;
    // Seven spare bytes are enough to reach the next multiple of 8: a block at 0x1003 gives
    // 0x100A, masked to 0x1008. The rounded pointer must not go to delete[]; allocation is kept
    // for that.
    data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(allocation) + 7) & ~uintptr_t(7));
    readPosition = data;
    size = bytes;
    remaining = bytes;
    return true;
}

// Leaves null pointers and zero counts, so a second call does nothing. Closing a loader relies on
// this, as the decoder's close callback has then already been here.
void cOggStream::Free()
{
    delete[] allocation;
    allocation = nullptr;
    data = nullptr;
    readPosition = nullptr;
    size = 0;
    remaining = 0;
}

size_t cOggStream::Read(void* destination, size_t itemSize, size_t itemCount, void* self)
{
    cOggStream& s = *static_cast<cOggStream*>(self);
    if (!s.data || itemSize == 0) return 0;
    size_t n = itemSize * itemCount;
    // Near the end the request shrinks to the bytes left; at the end it is 0, which tells the
    // decoder that the data is over.
    n = std::min(n, static_cast<size_t>(s.remaining));
    std::memcpy(destination, s.readPosition, n);
    s.readPosition += n;
    s.remaining -= static_cast<int32_t>(n);
    return n / itemSize;
}

int cOggStream::Seek(void* self, int64_t offset64, int whence)
{
    cOggStream& s = *static_cast<cOggStream*>(self);
    const int32_t offset = static_cast<int32_t>(offset64);
    int64_t target;
    switch (whence)
    {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(s.size - s.remaining) + offset;
        break;
    case SEEK_END:
        if (offset > 0) return -1;
        target = static_cast<int64_t>(s.size) + offset;
        break;
    default:
        return 0;
    }
    // A target equal to size is valid: it is the end position, with nothing remaining. A refused
    // seek leaves the position as it was.
    if (target < 0 || target > s.size) return -1;
    s.readPosition = s.data + target;
    s.remaining = s.size - static_cast<int32_t>(target);
    return 0;
}

int cOggStream::Close(void* self)
{
    static_cast<cOggStream*>(self)->Free();
    return 0;
}

long cOggStream::Tell(void* self)
{
    const cOggStream& s = *static_cast<cOggStream*>(self);
    return s.size - s.remaining;
}

namespace
{

// Frames of a file of more than two channels decoded at a time before the mix-down.
constexpr int32_t kScratchFrames = 4096;

// A comment's value as a decimal number; false when it is not one.
bool CommentNumber(mPlatform::cVorbisDecoder* decoder, const char* tag, int64_t& value)
{
    std::string text;
    if (!mPlatform::VorbisComment(decoder, tag, text)) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // No digits at all leaves end at the start of the text. Text after the digits is ignored:
    // "44100 x" gives 44100.
    if (end == text.c_str() || errno == ERANGE) return false;
    value = v;
    return true;
}

void Refuse(const char* folder, const char* name, const char* reason)
{
    LogMessage("sound %s\\%s not played: %s", folder ? folder : "", name, reason);
}

// The left and right weights of each channel of a Vorbis file of more than two channels, in
// the order Vorbis gives them: fronts to their sides, the centre to both at -3 dB, surrounds
// and rears to their sides at -3 dB, the low-frequency channel left out. Each side's weights
// are scaled to sum to one, so the mix never clips. Past eight channels the order is the
// file's own, and every channel goes to both sides alike.
std::vector<int32_t> MixDownWeights(int32_t channels)
{
    constexpr double h = 0.70710678;
    static const std::vector<std::pair<double, double>> kLayouts[] = {
        {{1, 0}, {h, h}, {0, 1}},                                         // 3: L C R
        {{1, 0}, {0, 1}, {h, 0}, {0, h}},                                 // 4: FL FR RL RR
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}},                         // 5: FL C FR RL RR
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}},                 // 6: ... LFE
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0.5, 0.5}, {0, 0}},     // 7: ... SL SR RC LFE
        {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}}, // 8: ... SL SR RL RR LFE
    };
    std::vector<std::pair<double, double>> w;
    if (channels >= 3 && channels <= 8)
        w = kLayouts[channels - 3];
    else
        w.assign(static_cast<size_t>(channels), {1, 1});
    double left = 0, right = 0;
    for (const auto& c : w)
    {
        left += c.first;
        right += c.second;
    }
    std::vector<int32_t> weights;
    for (const auto& c : w)
    {
        weights.push_back(static_cast<int32_t>(std::lround(65536.0 * c.first / left)));
        weights.push_back(static_cast<int32_t>(std::lround(65536.0 * c.second / right)));
    }
    return weights;
}

} // namespace

bool cOggLoader::Open(const char* folder, const char* name)
{
    Close();
    if (!name || !*name) return false;

    // The file is read a piece at a time and its pages checked as they come: the decoder
    // sees only the clean stream, and junk after the last page is not read to its end.
    {
        cFile file;
        if (!file.Open(folder, name) || !file.FitsWhole(kMaxWholeSound)) return false;
        if (file.size == 0)
        {
            Refuse(folder, name, "the file is empty");
            return false;
        }
        const uint32_t bytes = file.size;
        if (!stream.Allocate(static_cast<int32_t>(bytes)))
        {
            Refuse(folder, name, "out of memory");
            return false;
        }
        cOggPageCheck check;
        uint32_t got = 0;
        while (got < bytes)
        {
            const uint32_t n = std::min(kReadPiece, bytes - got);
            if (!file.Read(stream.data + got, n))
            {
                Refuse(folder, name, "the file could not be read");
                stream.Free();
                return false;
            }
            got += n;
            if (!check.Take(stream.data, got)) break;
        }
        bytesRead = got;
        const size_t clean = check.Finish(stream.data, got);
        if (clean == 0 || check.firstCodec == eOggCodec::None)
        {
            Refuse(folder, name, "not an Ogg file");
            stream.Free();
            return false;
        }
        if (!check.hasVorbis)
        {
            const std::string reason = std::string(OggCodecName(check.firstCodec)) + " in Ogg, not Vorbis";
            Refuse(folder, name, reason.c_str());
            stream.Free();
            return false;
        }
        if (file.size > bytes)
            LogMessage("sound %s\\%s: only its first %u bytes are read", folder ? folder : "", name, bytes);
        stream.size = static_cast<int32_t>(clean);
        stream.remaining = stream.size;
        stream.readPosition = stream.data;
    }

    decoder = mPlatform::OpenVorbis(&stream, cOggStream::kCallbacks);
    if (!decoder)
    {
        Refuse(folder, name, "its Vorbis headers are damaged or missing");
        stream.Free();
        return false;
    }
    if (!mPlatform::VorbisStreamInfo(decoder, channels, rate) || channels <= 0 || rate <= 0)
    {
        Refuse(folder, name, "its Vorbis headers are damaged");
        Close();
        return false;
    }
    // The sound is the links in the first one's format, up to the first in another.
    int64_t total = 0;
    for (int32_t link = 0, links = mPlatform::VorbisLinks(decoder); link < links; ++link)
    {
        int32_t c = 0, r = 0;
        int64_t frames = 0;
        if (!mPlatform::VorbisLinkInfo(decoder, link, c, r, frames) || c != channels || r != rate) break;
        total += frames;
    }
    if (total <= 0)
    {
        Refuse(folder, name, "it holds no sound");
        Close();
        return false;
    }
    // vorbisfile leaves a chained file at its last link after opening it: start at the first.
    // (A file whose seeks fail plays from where the decoder stands.)
    mPlatform::VorbisPcmSeek(decoder, 0);
    playableFrames = total;
    sourceChannels = channels;
    if (channels > 2)
    {
        channels = 2;
        scratch.assign(static_cast<size_t>(kScratchFrames) * sourceChannels, 0);
        mixWeights = MixDownWeights(sourceChannels);
    }

    // Loop points: an end of 0, or one past the stream, is the end of the stream; a start
    // outside the stream, or not before the end, makes no loop points.
    int64_t start = 0, end = 0;
    const bool hasStart = CommentNumber(decoder, "start", start);
    const bool hasEnd = CommentNumber(decoder, "end", end);
    if (hasStart || hasEnd)
    {
        if (end > total) end = 0;
        const int64_t effectiveEnd = end > 0 ? end : total;
        if (start >= 0 && end >= 0 && start < effectiveEnd && effectiveEnd <= INT32_MAX)
        {
            loopStart = static_cast<int32_t>(start);
            loopEnd = static_cast<int32_t>(end);
        }
    }
    return true;
}

int64_t cOggLoader::TotalFrames() const
{
    return decoder ? playableFrames : 0;
}

int32_t cOggLoader::ReadFrames(uint8_t* out, int32_t frames)
{
    const int32_t sourceFrameBytes = sourceChannels * 2;
    const bool mixDown = sourceChannels > 2;
    uint8_t* target = mixDown ? reinterpret_cast<uint8_t*>(scratch.data()) : out;
    if (mixDown) frames = std::min(frames, kScratchFrames);
    int32_t link = section;
    const int32_t got = mPlatform::VorbisRead(decoder, target, frames * sourceFrameBytes, link);
    if (got <= 0) return got;
    if (link != section)
    {
        // A chained file whose next link has another format: the sound ends where it begins.
        int32_t c = 0, r = 0;
        if (!mPlatform::VorbisStreamInfo(decoder, c, r) || c != sourceChannels || r != rate)
        {
            if (!mixDown) std::memset(out, 0, static_cast<size_t>(got));
            return 0;
        }
        section = link;
    }
    const int32_t read = got / sourceFrameBytes;
    if (mixDown)
    {
        int16_t* to = reinterpret_cast<int16_t*>(out);
        for (int32_t f = 0; f < read; ++f)
        {
            const int16_t* from = scratch.data() + static_cast<size_t>(f) * sourceChannels;
            int64_t l = 0, r = 0;
            for (int32_t c = 0; c < sourceChannels; ++c)
            {
                l += int64_t(from[c]) * mixWeights[2 * c];
                r += int64_t(from[c]) * mixWeights[2 * c + 1];
            }
            to[2 * f] = static_cast<int16_t>(std::clamp<int64_t>(l >> 16, -32768, 32767));
            to[2 * f + 1] = static_cast<int16_t>(std::clamp<int64_t>(r >> 16, -32768, 32767));
        }
    }
    return read;
}

bool cOggLoader::CacheLoopRegion()
{
    ++seeks;
    if (!mPlatform::VorbisPcmSeek(decoder, loopStart)) return false;
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    const int32_t cap = static_cast<int32_t>(kLoopCacheBytes / frameBytes);
    loopCache.assign(static_cast<size_t>(cap) * frameBytes, 0);
    int32_t frames = 0;
    int failedReads = 0;
    while (frames < cap)
    {
        int64_t n = cap - frames;
        if (loopEnd > 0)
        {
            const int64_t position = mPlatform::VorbisPcmTell(decoder);
            if (position < 0) break;
            n = std::min<int64_t>(n, loopEnd - position);
        }
        const int32_t got = n > 0 ? ReadFrames(loopCache.data() + static_cast<size_t>(frames) * frameBytes,
                                               static_cast<int32_t>(n))
                                  : 0;
        if (got < 0)
        {
            if (++failedReads >= kMaxFailedReads) break;
            continue;
        }
        if (got == 0)
        {
            if (frames == 0) break;
            loopCache.resize(static_cast<size_t>(frames) * frameBytes);
            return true;
        }
        failedReads = 0;
        frames += got;
    }
    loopCache.clear();
    loopCache.shrink_to_fit();
    return false;
}

bool cOggLoader::Decode(void* buffer, int32_t length, int32_t* produced)
{
    if (produced) *produced = 0;
    if (!buffer || length <= 0) return false;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (!decoder) return false;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    const int32_t frameBytes = channels * 2;
    int32_t left = length / frameBytes;
    int32_t filled = 0;
    const auto finish = [&](bool full)
    {
        if (produced) *produced = filled * frameBytes;
        return full;
    };
    // Set by a jump until data arrives: a loop that yields nothing ends instead of spinning.
    bool jumped = false;
    int failedReads = 0;
    while (left > 0)
    {
        if (fromCache && loop)
        {
            // A short loop region, repeated from memory.
            const int32_t cacheFrames = static_cast<int32_t>(loopCache.size() / frameBytes);
            const int32_t n = std::min(left, cacheFrames - static_cast<int32_t>(cachePosition));
            std::memcpy(out + static_cast<size_t>(filled) * frameBytes,
                        loopCache.data() + cachePosition * frameBytes, static_cast<size_t>(n) * frameBytes);
            cachePosition += static_cast<size_t>(n);
            if (cachePosition == static_cast<size_t>(cacheFrames)) cachePosition = 0;
            filled += n;
            left -= n;
            continue;
        }
        int64_t n = left;
        if (loopEnd > 0)
        {
            const int64_t position = mPlatform::VorbisPcmTell(decoder);
            if (position < 0) return finish(false);
            n = std::min<int64_t>(n, static_cast<int64_t>(loopEnd) - position);
        }
        int32_t got = 0;
        if (n > 0)
        {
            got = ReadFrames(out + static_cast<size_t>(filled) * frameBytes, static_cast<int32_t>(n));
            if (got < 0)
            {
                // A hole or damaged data: read on, but not for ever at the same place.
                if (++failedReads >= kMaxFailedReads) return finish(false);
                continue;
            }
        }
        if (got == 0)
        {
            // The end of the stream or the loop end.
            if (!loop || jumped) return finish(false);
            if (!regionChecked)
            {
                regionChecked = true;
                if (CacheLoopRegion())
                {
                    fromCache = true;
                    cachePosition = 0;
                    continue;
                }
            }
            ++seeks;
            if (!mPlatform::VorbisPcmSeek(decoder, loopStart)) return finish(false);
            jumped = true;
            continue;
        }
        jumped = false;
        failedReads = 0;
        left -= got;
        filled += got;
    }
    return finish(true);
}

void cOggLoader::Close()
{
    channels = 0;
    rate = 0;
    section = 0;
    loopStart = 0;
    loopEnd = 0;
    sourceChannels = 0;
    playableFrames = 0;
    bytesRead = 0;
    seeks = 0;
    scratch.clear();
    mixWeights.clear();
    loopCache.clear();
    loopCache.shrink_to_fit();
    cachePosition = 0;
    regionChecked = false;
    fromCache = false;
    // Clearing the decoder closes the stream, which frees the memory.
    if (decoder) mPlatform::CloseVorbis(decoder);
    decoder = nullptr;
    stream.Free();
}
