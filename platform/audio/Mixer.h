// The software mixer behind the sound output of every backend: the buffer table and the mix
// of the playing buffers into 44100 Hz 16-bit stereo. The desktop backend calls Mix from its
// audio callback; the headless backend calls it as its virtual clock advances.
#pragma once

#include "platform/Audio.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace mPlatform
{

class cMixer
{
  public:
    cMixer();
    ~cMixer();
    cMixer(const cMixer&) = delete;
    cMixer& operator=(const cMixer&) = delete;

    uint32_t Create(int32_t channels, int32_t rate, uint32_t bytes);
    void Release(uint32_t id);
    bool Lock(uint32_t id, uint32_t offset, uint32_t bytes, sSoundRegions& regions);
    void Unlock(uint32_t id);
    bool Play(uint32_t id, bool loop);
    bool Hold(uint32_t id, bool held);
    void Stop(uint32_t id);
    bool SetVolume(uint32_t id, int32_t attenuation);
    bool SetPosition(uint32_t id, uint32_t offset);
    bool GetPositions(uint32_t id, uint32_t& play, uint32_t& write);
    bool IsPlaying(uint32_t id);
    // How many buffers exist and how many of them are playing.
    size_t BufferCount();
    size_t PlayingCount();
    // The bytes of PCM all buffers hold together.
    uint64_t BytesHeld();

    // Mixes frames of interleaved stereo output from every playing buffer, saturating. Takes
    // the table's lock for the whole call and allocates nothing.
    void Mix(int16_t* out, uint32_t frames);

    // The gain of an attenuation in 1/65536 (65536 = 0 dB).
    static int32_t Gain(int32_t attenuation);

  private:
    struct sBuffer
    {
        uint32_t id = 0;
        int32_t channels = 0;
        int32_t rate = 0;
        uint32_t frames = 0;
        // Zeroed by calloc: a large buffer's pages come in only as they are written (the music
        // ring by its thread), not all at once where it is made.
        struct sFree
        {
            void operator()(int16_t* p) const { std::free(p); }
        };
        std::unique_ptr<int16_t[], sFree> samples;
        // Position in frames as 32.32 fixed point, and the step per output frame.
        uint64_t position = 0;
        uint64_t step = 0;
        int32_t gain = 65536;
        bool playing = false;
        bool loop = false;
        bool held = false;
    };

    sBuffer* Find(uint32_t id);
    void MixOne(sBuffer& b, int32_t* accumulator, uint32_t frames);

    std::mutex lock;
    std::vector<std::unique_ptr<sBuffer>> buffers;
    uint32_t nextId = 1;
    // Stereo sums of one chunk of output, sized once.
    static constexpr uint32_t kChunkFrames = 1024;
    std::unique_ptr<int32_t[]> accumulator;
};

} // namespace mPlatform
