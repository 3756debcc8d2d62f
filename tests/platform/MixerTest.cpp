// The mixer's conversion of other rates to the output's: linear between neighbouring frames,
// without overflow on full-scale steps; a held buffer.
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// What the output frame i must be: the value between the two frames around its position,
// computed in 64 bits throughout.
int64_t Between(const std::vector<int16_t>& samples, int channels, int channel, uint64_t position,
                size_t frames)
{
    const uint64_t f = position >> 32;
    const uint64_t g = std::min<uint64_t>(f + 1, frames - 1);
    const int64_t t = static_cast<int64_t>((position >> 16) & 0xFFFF);
    const int64_t a = samples[f * channels + channel];
    const int64_t b = samples[g * channels + channel];
    return a + (((b - a) * t) >> 16);
}

TEST(Mixer, OtherRatesFollowFullScaleStepsWithoutOverflow)
{
    const struct
    {
        int rate;
        int channels;
        int period; // frames between steps from -32768 to 32767 and back
    } cases[] = {
        {48000, 2, 1}, {48000, 1, 3}, {32000, 2, 1}, {32000, 2, 5}, {11025, 1, 1}, {11025, 2, 2},
    };
    for (const auto& c : cases)
    {
        mPlatform::cMixer mixer;
        const size_t frames = static_cast<size_t>(c.rate) / 10;
        std::vector<int16_t> samples(frames * c.channels);
        for (size_t f = 0; f < frames; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                samples[f * c.channels + ch] = ((f / c.period + ch) % 2) ? 32767 : -32768;
        const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
        const uint32_t id = mixer.Create(c.channels, c.rate, bytes);
        ASSERT_NE(id, 0u);
        mPlatform::sSoundRegions regions;
        ASSERT_TRUE(mixer.Lock(id, 0, bytes, regions));
        std::memcpy(regions.first, samples.data(), bytes);
        mixer.Unlock(id);
        ASSERT_TRUE(mixer.Play(id, false));

        const uint32_t outFrames = mPlatform::kOutputRate / 10 - 50;
        std::vector<int16_t> out(outFrames * 2);
        mixer.Mix(out.data(), outFrames);

        const uint64_t step = (static_cast<uint64_t>(c.rate) << 32) / mPlatform::kOutputRate;
        int wrong = 0;
        for (uint32_t i = 0; i < outFrames; ++i)
            for (int side = 0; side < 2; ++side)
            {
                const int ch = c.channels == 2 ? side : 0;
                const int64_t want = Between(samples, c.channels, ch, i * step, frames);
                if (out[2 * i + side] != want && ++wrong < 5)
                    ADD_FAILURE() << c.rate << " Hz, " << c.channels << " channels, period " << c.period
                                  << ": frame " << i << " side " << side << " is " << out[2 * i + side]
                                  << ", not " << want;
            }
        EXPECT_EQ(wrong, 0) << c.rate << " " << c.channels << " " << c.period;
    }
}

// At the output's own rate every output frame is the buffer's next frame times the gain, two
// buffers add and saturate, a looping buffer starts over at its end (several times in one
// mix, and across the mixer's chunks) and one that does not loop stops there.
TEST(Mixer, OutputRateBuffersRunFrameAfterFrameToTheirEnd)
{
    const struct
    {
        int channels;
        size_t frames;
        bool loop;
        uint32_t startByte;
        int32_t attenuation; // hundredths of a decibel
    } cases[] = {
        {2, 300, true, 0, 0},   {1, 300, true, 200, -600}, {2, 5000, false, 4000, -1200},
        {1, 1500, false, 0, 0}, {2, 1, true, 0, -300},     {1, 2048, true, 2046, 0},
    };
    for (const auto& c : cases)
    {
        mPlatform::cMixer mixer;
        std::vector<int16_t> samples(c.frames * c.channels);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((i * 7919 + 13) % 65536 - 32768);
        const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
        const uint32_t id = mixer.Create(c.channels, mPlatform::kOutputRate, bytes);
        // A second buffer, full scale at another rate, so that sums saturate.
        std::vector<int16_t> loud(2000, 30000);
        const uint32_t other = mixer.Create(1, 22050, 4000);
        ASSERT_NE(id, 0u);
        ASSERT_NE(other, 0u);
        mPlatform::sSoundRegions regions;
        ASSERT_TRUE(mixer.Lock(id, 0, bytes, regions));
        std::memcpy(regions.first, samples.data(), bytes);
        mixer.Unlock(id);
        ASSERT_TRUE(mixer.Lock(other, 0, 4000, regions));
        std::memcpy(regions.first, loud.data(), 4000);
        mixer.Unlock(other);
        ASSERT_TRUE(mixer.SetVolume(id, c.attenuation));
        ASSERT_TRUE(mixer.SetPosition(id, c.startByte));
        ASSERT_TRUE(mixer.Play(id, c.loop));
        ASSERT_TRUE(mixer.Play(other, false));

        const uint32_t outFrames = 5000;
        std::vector<int16_t> out(outFrames * 2);
        mixer.Mix(out.data(), outFrames);

        const int64_t gain = mPlatform::cMixer::Gain(c.attenuation);
        size_t f = c.startByte / (2 * c.channels);
        bool playing = true;
        int wrong = 0;
        for (uint32_t i = 0; i < outFrames; ++i)
        {
            // The other buffer plays 2000 frames at half the rate: every output frame holds 30000
            // for 4000 frames, less at its last (between its last frame and itself).
            const int64_t loudPart = i < 4000 ? 30000 : 0;
            for (int side = 0; side < 2; ++side)
            {
                const int64_t own =
                    playing ? (int64_t(samples[f * c.channels + (c.channels == 2 ? side : 0)]) * gain) >> 16
                            : 0;
                const int64_t want = std::clamp<int64_t>(own + loudPart, -32768, 32767);
                if (out[2 * i + side] != want && ++wrong < 5)
                    ADD_FAILURE() << c.channels << " channels, " << c.frames << " frames: output frame " << i
                                  << " side " << side << " is " << out[2 * i + side] << ", not " << want;
            }
            if (playing && ++f == c.frames)
            {
                f = 0;
                playing = c.loop;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(mixer.IsPlaying(id), c.loop);
    }
}

TEST(Mixer, HeldBufferIsSilentAndStaysWhereItStandsUntilLetGo)
{
    mPlatform::cMixer mixer;
    std::vector<int16_t> samples(2 * 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i + 1);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t id = mixer.Create(2, mPlatform::kOutputRate, bytes);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(mixer.Hold(id, true));
    ASSERT_TRUE(mixer.Play(id, false));
    EXPECT_TRUE(mixer.IsPlaying(id));
    std::vector<int16_t> out(2 * 300, 7);
    mixer.Mix(out.data(), 300);
    EXPECT_EQ(out, std::vector<int16_t>(2 * 300, 0));
    uint32_t play = 1, write = 1;
    ASSERT_TRUE(mixer.GetPositions(id, play, write));
    EXPECT_EQ(play, 0u);

    // Filled while held, then let go: heard from its first frame.
    mPlatform::sSoundRegions regions;
    ASSERT_TRUE(mixer.Lock(id, 0, bytes, regions));
    std::memcpy(regions.first, samples.data(), bytes);
    mixer.Unlock(id);
    ASSERT_TRUE(mixer.Hold(id, false));
    mixer.Mix(out.data(), 300);
    EXPECT_EQ(out, std::vector<int16_t>(samples.begin(), samples.begin() + 2 * 300));
    EXPECT_FALSE(mixer.Hold(id + 1, true));
}

} // namespace
