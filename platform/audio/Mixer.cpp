/*
 * Keeps a table of PCM buffers, adds the playing ones into 16-bit stereo output, and forwards the
 * platform's sound calls to the active backend's mixer. A caller creates a buffer, writes samples
 * into the memory that Lock hands out and starts it by id; Mix then moves each playing buffer's
 * position forward and stops it at its end unless it loops. One mutex guards the table and the
 * buffers' playback state, so control calls and the mix can come from different threads. An id
 * that is not in the table makes a call fail or do nothing.
 */
#include "platform/audio/Mixer.h"

#include "platform/Backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mPlatform
{

namespace
{
// Short sounds and the music ring buffer are far below this; it keeps a bad size request
// from taking the machine's memory.
constexpr uint32_t kMaxBufferBytes = 256u << 20;
} // namespace

cMixer::cMixer() : accumulator(new int32_t[kChunkFrames * 2]) {}

cMixer::~cMixer() = default;

// The attenuation is in hundredths of a decibel and becomes an amplitude factor: -600 (6 dB down)
// gives 65536 * 10^-0.3, rounded to 32846.
int32_t cMixer::Gain(int32_t attenuation)
{
    // Positive values become 0, so a gain never exceeds 65536 and a scaled sample still fits 16
    // bits.
    attenuation = std::clamp(attenuation, kSilence, 0);
    if (attenuation == kSilence) return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

// The caller must hold the lock, and may use the pointer only while holding it: Release on another
// thread could free the buffer.
cMixer::sBuffer* cMixer::Find(uint32_t id)
{
    if (id == 0) return nullptr;
    for (auto& b : buffers)
        if (b->id == id) return b.get();
    return nullptr;
}

uint32_t cMixer::Create(int32_t channels, int32_t rate, uint32_t bytes)
{
    // Every refusal answers 0, which is never given out as an id.
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000) return 0;
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    // Bytes that do not fill a whole frame are dropped: 10 bytes of stereo make 2 frames.
    const uint32_t frames = bytes / frameBytes;
    // An empty buffer must not enter the table: Lock takes an offset modulo the size, and
    // SetPosition uses frames - 1.
    if (frames == 0 || bytes > kMaxBufferBytes) return 0;
    auto b = std::make_unique<sBuffer>();
    b->samples.reset(
        static_cast<int16_t*>(std::calloc(static_cast<size_t>(frames) * channels, sizeof(int16_t))));
    if (!b->samples) return 0;
    b->channels = channels;
    b->rate = rate;
    b->frames = frames;
    // 22050 Hz gives half a frame per output frame (0x80000000); 44100 Hz gives exactly 1 << 32,
    // the value MixOne tests for its direct path.
    b->step = (static_cast<uint64_t>(rate) << 32) / kOutputRate;
    std::lock_guard<std::mutex> guard(lock);
    b->id = nextId++;
    // When the counter wraps, 0 is skipped because it means failure.
    if (nextId == 0) nextId = 1;
    const uint32_t id = b->id;
    buffers.push_back(std::move(b));
    return id;
}

void cMixer::Release(uint32_t id)
{
    // Declared before the inner block so that it outlives the guard.
    std::unique_ptr<sBuffer> gone;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto it = buffers.begin(); it != buffers.end(); ++it)
            if ((*it)->id == id)
            {
                gone = std::move(*it);
                buffers.erase(it);
                break;
            }
    }
    // The samples are freed outside the lock, so the mix never waits for it.
}

// Treats the buffer as a ring and gives the range as up to two pieces: 300 bytes at offset 900 of
// a 1000-byte buffer are 100 bytes at 900, then 200 from the start. The mutex is held only while
// these are worked out, not until Unlock. The pointers lead into the buffer's own memory and end
// with its Release.
bool cMixer::Lock(uint32_t id, uint32_t offset, uint32_t bytes, sSoundRegions& regions)
{
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    if (!b) return false;
    const uint32_t size = b->frames * static_cast<uint32_t>(b->channels) * 2;
    offset %= size;
    // At most one full turn, so the second piece ends where the first begins and never overlaps
    // it.
    bytes = std::min(bytes, size);
    uint8_t* base = reinterpret_cast<uint8_t*>(b->samples.get());
    regions.first = base + offset;
    regions.firstBytes = std::min(bytes, size - offset);
    regions.second = bytes > regions.firstBytes ? base : nullptr;
    regions.secondBytes = bytes - regions.firstBytes;
    return true;
}

// Regions are written in place; taking the lock once more orders those writes before the
// next mix.
void cMixer::Unlock(uint32_t id)
{
    std::lock_guard<std::mutex> guard(lock);
}

// Does not rewind: a stopped buffer goes on from where it was, while one that ran to its end
// starts over because MixOne reset its position. On a buffer already playing only the loop flag
// can change.
bool cMixer::Play(uint32_t id, bool loop)
{
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    if (!b) return false;
    b->playing = true;
    b->loop = loop;
    return true;
}

// Separate from playing: a held buffer keeps its position and still counts as playing, but Mix
// passes over it.
bool cMixer::Hold(uint32_t id, bool held)
{
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    if (!b) return false;
    b->held = held;
    return true;
}

void cMixer::Stop(uint32_t id)
{
    std::lock_guard<std::mutex> guard(lock);
    if (sBuffer* b = Find(id)) b->playing = false;
}

bool cMixer::SetVolume(uint32_t id, int32_t attenuation)
{
    // Worked out before the lock is taken, so the mix does not wait for the power function.
    const int32_t gain = Gain(attenuation);
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    if (!b) return false;
    b->gain = gain;
    return true;
}

bool cMixer::SetPosition(uint32_t id, uint32_t offset)
{
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    if (!b) return false;
    const uint32_t frame = offset / (static_cast<uint32_t>(b->channels) * 2);
    // Clamped to the last frame because MixOne reads at the position before it tests for the end.
    // The fraction starts at zero.
    b->position = static_cast<uint64_t>(std::min(frame, b->frames - 1)) << 32;
    return true;
}

bool cMixer::GetPositions(uint32_t id, uint32_t& play, uint32_t& write)
{
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    if (!b) return false;
    // The mix reads a buffer at the moment it plays it, so nothing before the play position
    // is still needed and everything from it on may still be.
    play = static_cast<uint32_t>(b->position >> 32) * static_cast<uint32_t>(b->channels) * 2;
    write = play;
    return true;
}

bool cMixer::IsPlaying(uint32_t id)
{
    std::lock_guard<std::mutex> guard(lock);
    sBuffer* b = Find(id);
    return b && b->playing;
}

size_t cMixer::BufferCount()
{
    std::lock_guard<std::mutex> guard(lock);
    return buffers.size();
}

size_t cMixer::PlayingCount()
{
    std::lock_guard<std::mutex> guard(lock);
    size_t n = 0;
    for (auto& b : buffers)
        n += b->playing ? 1 : 0;
    return n;
}

uint64_t cMixer::BytesHeld()
{
    std::lock_guard<std::mutex> guard(lock);
    uint64_t bytes = 0;
    for (auto& b : buffers)
        bytes += static_cast<uint64_t>(b->frames) * static_cast<uint32_t>(b->channels) * 2;
    return bytes;
}

// Adds one buffer into the sums already in acc, so the caller clears them first and holds the
// lock. A buffer that ends early leaves the remaining sums as they are.
void cMixer::MixOne(sBuffer& b, int32_t* acc, uint32_t frames)
{
    const int16_t* s = b.samples.get();
    const uint64_t end = static_cast<uint64_t>(b.frames) << 32;
    const int64_t gain = b.gain;
    const bool stereo = b.channels == 2;
    if (b.step == (uint64_t(1) << 32) && b.position < end)
    {
        // The output's own rate: frame after frame in runs up to the buffer's end, where it
        // stops or starts over, with the same sums as one frame at a time.
        uint32_t i = 0;
        while (i < frames)
        {
            const uint32_t f = static_cast<uint32_t>(b.position >> 32);
            // Bounded by the output left and by the buffer's end: a looping 1000-frame buffer at
            // frame 900 fills 1024 frames with runs of 100 and 924.
            const uint32_t run = std::min(frames - i, b.frames - f);
            int32_t* a = acc + 2 * size_t(i);
            if (stereo)
            {
                const int16_t* from = s + 2 * size_t(f);
                for (uint32_t k = 0; k < run; ++k)
                {
                    a[2 * k] += static_cast<int32_t>((from[2 * k] * gain) >> 16);
                    a[2 * k + 1] += static_cast<int32_t>((from[2 * k + 1] * gain) >> 16);
                }
            }
            else
            {
                const int16_t* from = s + size_t(f) * size_t(b.channels);
                for (uint32_t k = 0; k < run; ++k)
                {
                    const auto v = static_cast<int32_t>((from[size_t(k) * size_t(b.channels)] * gain) >> 16);
                    a[2 * k] += v;
                    a[2 * k + 1] += v;
                }
            }
            i += run;
            b.position += uint64_t(run) << 32;
            if (b.position >= end)
            {
                if (!b.loop)
                {
                    b.playing = false;
                    b.position = 0;
                    return;
                }
                b.position -= end;
            }
        }
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
    {
        const uint32_t f = static_cast<uint32_t>(b.position >> 32);
        int32_t l, r;
        if (b.step == (uint64_t(1) << 32))
        {
            l = s[f * b.channels];
            r = stereo ? s[f * 2 + 1] : l;
        }
        else
        {
            // Another rate: linear between this frame and the next (the first again when looping).
            uint32_t g = f + 1;
            // The last frame has no successor: a loop blends into its first frame, a single play
            // holds the last value.
            if (g >= b.frames) g = b.loop ? 0 : f;
            // In 64 bits: a full-scale step (65535) times the fraction (up to 65535) does not
            // fit in 32.
            const int64_t t = static_cast<int64_t>((b.position >> 16) & 0xFFFF);
            const int64_t l0 = s[f * b.channels], l1 = s[g * b.channels];
            const int64_t r0 = stereo ? s[f * 2 + 1] : l0, r1 = stereo ? s[g * 2 + 1] : l1;
            // Halfway (t = 32768) between samples 100 and 300 this gives 100 + 200 / 2 = 200.
            l = static_cast<int32_t>(l0 + (((l1 - l0) * t) >> 16));
            r = static_cast<int32_t>(r0 + (((r1 - r0) * t) >> 16));
        }
        acc[2 * i] += static_cast<int32_t>((l * gain) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((r * gain) >> 16);
        b.position += b.step;
        if (b.position >= end)
        {
            if (!b.loop)
            {
                b.playing = false;
                b.position = 0;
                return;
            }
            // Subtracting keeps the overshoot, so the loop stays in time: with a step of 2 and 5
            // frames, position 4 moves to 6 and becomes 1.
            b.position -= end;
        }
    }
}

void cMixer::Mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> guard(lock);
    while (frames > 0)
    {
        // The accumulator holds one chunk, so 2500 frames are mixed as 1024, 1024 and 452.
        const uint32_t n = std::min(frames, kChunkFrames);
        int32_t* acc = accumulator.get();
        std::memset(acc, 0, sizeof(int32_t) * n * 2);
        for (auto& b : buffers)
            if (b->playing && !b->held) MixOne(*b, acc, n);
        // Only the finished sum is clamped, so 30000 + 30000 - 40000 comes out as 20000. With
        // nothing playing the cleared sums write silence.
        for (uint32_t i = 0; i < n * 2; ++i)
            out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
        out += n * 2;
        frames -= n;
    }
}

// The calls of platform/Audio.h, on the active backend's mixer.
uint32_t CreateSoundBuffer(int32_t channels, int32_t rate, uint32_t bytes)
{
    // The backend may have no mixer: creation then answers 0, and the calls below return false or
    // do nothing.
    cMixer* m = Backend().AudioMixer();
    return m ? m->Create(channels, rate, bytes) : 0;
}

void ReleaseSoundBuffer(uint32_t buffer)
{
    if (cMixer* m = Backend().AudioMixer()) m->Release(buffer);
}

bool LockSoundBuffer(uint32_t buffer, uint32_t offset, uint32_t bytes, sSoundRegions& regions)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->Lock(buffer, offset, bytes, regions);
}

void UnlockSoundBuffer(uint32_t buffer)
{
    if (cMixer* m = Backend().AudioMixer()) m->Unlock(buffer);
}

bool PlaySoundBuffer(uint32_t buffer, bool loop)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->Play(buffer, loop);
}

bool HoldSoundBuffer(uint32_t buffer, bool held)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->Hold(buffer, held);
}

void StopSoundBuffer(uint32_t buffer)
{
    if (cMixer* m = Backend().AudioMixer()) m->Stop(buffer);
}

bool SetSoundVolume(uint32_t buffer, int32_t attenuation)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->SetVolume(buffer, attenuation);
}

bool SetSoundPosition(uint32_t buffer, uint32_t offset)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->SetPosition(buffer, offset);
}

bool GetSoundPositions(uint32_t buffer, uint32_t& play, uint32_t& write)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->GetPositions(buffer, play, write);
}

// False for an ended sound, an unknown id and a missing mixer alike.
bool SoundIsPlaying(uint32_t buffer)
{
    cMixer* m = Backend().AudioMixer();
    return m && m->IsPlaying(buffer);
}

} // namespace mPlatform
