#include "sound/OggLoader.h"

#include "res/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

const mPlatform::sVorbisCallbacks cOggStream::kCallbacks = {&cOggStream::Read, &cOggStream::Seek,
                                                            &cOggStream::Close, &cOggStream::Tell};

bool cOggStream::Allocate(int32_t bytes)
{
    Free();
    if (bytes < 0) return false;
    allocation = new (std::nothrow) uint8_t[static_cast<size_t>(bytes) + 7];
    if (!allocation) return false;
    data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(allocation) + 7) & ~uintptr_t(7));
    readPosition = data;
    size = bytes;
    remaining = bytes;
    return true;
}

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

// A comment's value as a decimal number; false when it is not one.
bool CommentNumber(mPlatform::cVorbisDecoder* decoder, const char* tag, int64_t& value)
{
    std::string text;
    if (!mPlatform::VorbisComment(decoder, tag, text)) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return false;
    value = v;
    return true;
}

} // namespace

bool cOggLoader::Open(const char* folder, const char* name)
{
    Close();
    if (!name || !*name) return false;

    {
        cFile file;
        if (!file.Open(folder, name) || !file.FitsWhole(kMaxWholeSound)) return false;
        if (file.size > 0x7FFFFFF0u || !stream.Allocate(static_cast<int32_t>(file.size))) return false;
        if (file.size > 0 && !file.Read(stream.data, file.size))
        {
            stream.Free();
            return false;
        }
    }

    decoder = mPlatform::OpenVorbis(&stream, cOggStream::kCallbacks);
    if (!decoder)
    {
        stream.Free();
        return false;
    }
    if (!mPlatform::VorbisStreamInfo(decoder, channels, rate) || channels <= 0 || rate <= 0)
    {
        Close();
        return false;
    }

    // Loop points outside the stream, or an end not after the start, are no loop points.
    int64_t start = 0, end = 0;
    const bool hasStart = CommentNumber(decoder, "start", start);
    const bool hasEnd = CommentNumber(decoder, "end", end);
    if (hasStart || hasEnd)
    {
        const int64_t total = mPlatform::VorbisPcmTotal(decoder);
        const int64_t effectiveEnd = hasEnd ? end : total;
        if (start >= 0 && start < effectiveEnd && effectiveEnd <= total && effectiveEnd <= INT32_MAX)
        {
            loopStart = static_cast<int32_t>(start);
            loopEnd = hasEnd ? static_cast<int32_t>(end) : 0;
        }
    }
    return true;
}

int64_t cOggLoader::TotalFrames() const
{
    const int64_t total = decoder ? mPlatform::VorbisPcmTotal(decoder) : -1;
    return total > 0 ? total : 0;
}

bool cOggLoader::Decode(void* buffer, int32_t length)
{
    if (!buffer || length <= 0) return false;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (!decoder) return false;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t filled = 0;
    // Set by a jump until data arrives: a loop that yields nothing ends instead of spinning.
    bool jumped = false;
    int failedReads = 0;
    const int64_t frameBytes = static_cast<int64_t>(channels) * 2;
    while (length > 0)
    {
        int64_t n = length;
        if (loopEnd > 0)
        {
            const int64_t position = mPlatform::VorbisPcmTell(decoder);
            if (position < 0) return false;
            n = std::min<int64_t>(length, (static_cast<int64_t>(loopEnd) - position) * frameBytes);
        }
        int32_t got = 0;
        if (n > 0)
        {
            got = mPlatform::VorbisRead(decoder, out + filled, static_cast<int32_t>(n), section);
            if (got < 0)
            {
                // A hole or damaged data: read on, but not for ever at the same place.
                if (++failedReads >= kMaxFailedReads) return false;
                continue;
            }
        }
        if (got == 0)
        {
            // The end of the stream or the loop end.
            if (!loop || jumped) return false;
            if (!mPlatform::VorbisPcmSeek(decoder, loopStart)) return false;
            jumped = true;
            continue;
        }
        jumped = false;
        failedReads = 0;
        length -= got;
        filled += got;
    }
    return true;
}

void cOggLoader::Close()
{
    channels = 0;
    rate = 0;
    section = 0;
    loopStart = 0;
    loopEnd = 0;
    // Clearing the decoder closes the stream, which frees the memory.
    if (decoder) mPlatform::CloseVorbis(decoder);
    decoder = nullptr;
    stream.Free();
}
