// The real program's sound output, through SDL's "disk" audio driver: the music's tone reaches
// the output file, and after a fade the output falls silent.
#include "res/Config.h"
#include "res/SaveFolder.h"
#include "support/ProgramRun.h"
#include "tools/synth/OggEncode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The strength of one frequency in a stretch of the left channel (Goertzel), as an amplitude.
double ToneLevel(const std::vector<int16_t>& stereo, size_t fromFrame, size_t frames, double hz)
{
    const double w = 2 * M_PI * hz / 44100;
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double s = stereo[(fromFrame + i) * 2] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(frames);
}

TEST(SoundOutputE2E, MusicReachesTheDeviceAndStopsAfterAFade)
{
    cProgramRun run;
    // A 660 Hz loop at volume 1 (-40 dB): the fade stops it six seconds after it starts.
    const std::vector<uint8_t> ogg = mSynth::EncodeOgg(mSynth::Tone(660, 20000, 44100, 2, 44100), 2, 44100);
    run.Loose("bgm/tone.ogg", std::string(ogg.begin(), ogg.end()));
    run.Loose("script/start.txt", ".bgm tone.ogg\r\n.wait 1500\r\n.bgm fade\r\n.wait 7000\r\n.QUIT\r\n");
    DefaultConfig();
    gConfig.bgmVolume = 1;
    sConfig config = gConfig;
    ScrambleBlock(&config, sizeof(config));
    run.SaveFile("confdata.000", std::string(reinterpret_cast<const char*>(&config), sizeof(config)));
    DefaultConfig();

    const std::string output = run.Temp() / "output.raw";
    ASSERT_EQ(run.Start(60, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + output + "'"), 0) << run.Stderr();
    const std::string bytes = run.Temp().Read("output.raw");
    ASSERT_GT(bytes.size(), 4u * 44100 * 8) << run.Stderr();
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    const size_t frames = pcm.size() / 2;

    // Where the music starts: the first sample that is not silent.
    size_t start = 0;
    while (start < frames && pcm[start * 2] == 0)
        ++start;
    ASSERT_LT(start, frames);
    // Full level (0.01 of 20000) for the first second, on the tone and not beside it.
    const double level = ToneLevel(pcm, start + 4410, 22050, 660);
    EXPECT_NEAR(level, 200, 40);
    EXPECT_LT(ToneLevel(pcm, start + 4410, 22050, 1000), 20);
    // Three seconds into the fade it has fallen by about 30 dB; after the stop, nothing.
    const size_t fadeStart = start + 44100 * 3 / 2;
    EXPECT_LT(ToneLevel(pcm, fadeStart + 3 * 44100, 4410, 660), level / 10);
    // Then silence to the end (the program goes on for a second after the stop); where the
    // silence begins depends on how the device kept pace, so only its length is held to.
    size_t last = frames;
    while (last > 0 && pcm[(last - 1) * 2] == 0)
        --last;
    EXPECT_GT(last, fadeStart + 3 * 44100);
    EXPECT_GT(frames - last, 44100u / 2) << "silent for the last " << (frames - last) / 44.1 << " ms";
}

} // namespace
