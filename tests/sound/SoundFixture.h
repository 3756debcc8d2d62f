// Sound tests: Ogg files written into a temporary game folder, played through the headless
// backend's mixer, whose output is captured sample by sample as the virtual clock advances.
#pragma once

#include "platform/headless/Headless.h"
#include "sound/OggLoader.h"
#include "sound/Sound.h"
#include "support/GameFolder.h"
#include "tools/synth/OggEncode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <string>
#include <utility>
#include <vector>

using tComments = std::vector<std::pair<std::string, std::string>>;

// A rising tone: no two stretches of it are alike, so a restart or a jump to the wrong
// sample shows.
inline std::vector<int16_t> Chirp(int64_t frames, int channels, int rate = 44100, int32_t amplitude = 12000)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    double phase = 0;
    for (int64_t i = 0; i < frames; ++i)
    {
        const double hz = 200.0 + 600.0 * static_cast<double>(i) / static_cast<double>(rate);
        phase += 2.0 * M_PI * hz / rate;
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(phase + c * 0.5)));
    }
    return pcm;
}

class cSoundTest : public cGameFolderTest
{
  protected:
    void SetUp() override
    {
        cGameFolderTest::SetUp();
        mPlatform::SetBackend(&backend);
        backend.CreateMainWindow("test", 800, 600);
        ResetSound();
        SetBgmThreadEnabled(false);
        backend.captureAudio = true;
        ASSERT_TRUE(StartSound());
    }

    void TearDown() override
    {
        ShutdownSound();
        ResetSound();
        mPlatform::SetBackend(nullptr);
        cGameFolderTest::TearDown();
    }

    // Writes folder/name as an Ogg file of the samples and returns its bytes.
    std::string WriteOgg(const std::string& folder, const std::string& name, const std::vector<int16_t>& pcm,
                         int channels = 2, int rate = 44100, const tComments& comments = {})
    {
        const std::vector<uint8_t> ogg = mSynth::EncodeOgg(pcm, channels, rate, comments);
        std::string bytes(ogg.begin(), ogg.end());
        temp.Write("data/" + folder + "/" + name, bytes);
        return bytes;
    }

    // The file decoded whole, as the channels will hear it (44100 Hz stereo files only).
    static std::vector<int16_t> Decoded(const std::string& folder, const std::string& name)
    {
        cOggLoader loader;
        EXPECT_TRUE(loader.Open(folder.c_str(), name.c_str()));
        std::vector<int16_t> pcm(static_cast<size_t>(loader.TotalFrames()) * loader.channels);
        loader.Decode(pcm.data(), static_cast<int32_t>(pcm.size() * 2));
        return pcm;
    }

    // Advances the clock in steps of the music stream's period, refilling as its thread would.
    void Play(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += kBgmRefillMs)
        {
            backend.Advance(std::min(kBgmRefillMs, ms - t));
            RefillBgm();
        }
    }

    // Captured stereo frames [from, from + count).
    std::vector<int16_t> Captured(size_t from, size_t count) const
    {
        const auto& c = backend.capturedAudio;
        from = std::min(from * 2, c.size());
        const size_t end = std::min(from + count * 2, c.size());
        return std::vector<int16_t>(c.begin() + static_cast<long>(from), c.begin() + static_cast<long>(end));
    }

    bool SilentFrom(size_t from, size_t frames) const { return Rms(Captured(from, frames)) == 0; }

    static double Rms(const std::vector<int16_t>& s)
    {
        double sum = 0;
        for (int16_t v : s)
            sum += static_cast<double>(v) * v;
        return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
    }

    size_t PlayingBuffers() { return backend.AudioMixer() ? backend.AudioMixer()->PlayingCount() : 0; }

    mPlatform::cHeadlessBackend backend;
};
