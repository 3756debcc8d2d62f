// Movies on the headless platform: the movie command plays a generated movie to its end, with
// its pictures in the frame and its sound at the music channel's volume, and stops on Cancel.
#include "app/Input.h"
#include "app/Movie.h"
#include "platform/Movie.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "res/Config.h"
#include "script/Commands.h"
#include "script/ExecPath.h"
#include "sound/SoundFixture.h"
#include "tools/synth/MovieEncode.h"

#include <filesystem>

namespace
{

// Fixture that adds a window, the movie hooks and a generated clip to the sound tests. The base
// SetUp runs first, since the rest builds on its backend and temporary folder.
class cMovieTest : public cSoundTest
{
  protected:
    void SetUp() override
    {
        cSoundTest::SetUp();
        ASSERT_TRUE(CreateMainWindow());
        OpenDisplayDriver();
        // The rest of the program reaches the movie through these hooks, so the tests have to
        // connect them before anything plays.
        gSystemHooks.moviePlaying = MovieActive;
        gSystemHooks.stopMovie = StopMovie;
        // The movie command looks names up from this folder, so movies\clip.avi in a script finds
        // the clip written below.
        SetProgramFolder(temp.Path().c_str());
        gConfig.bgmOn = 1;
        gConfig.bgmVolume = 100;
        // One second, 16:9: red for the first half, blue for the second.
        spec.width = 160;
        spec.height = 90;
        // Ten frames make one second, so frames 0 to 4 are the red half and frames 5 to 9 the blue
        // one.
        spec.frames = 10;
        spec.colour = [](int frame, uint8_t rgb[3])
        {
            rgb[0] = frame < 5 ? 220 : 0;
            rgb[1] = 0;
            rgb[2] = frame < 5 ? 0 : 220;
        };
        ASSERT_TRUE(mSynth::WriteMovie(temp / "movies/clip.avi", spec));
    }

    // A pixel of the last presented frame: blue, green, red.
    const uint8_t* Pixel(int x, int y) const
    {
        // Rows are 800 pixels of three bytes with no padding, so Pixel(400, 300) starts at byte
        // (300 * 800 + 400) * 3 = 721200.
        return &backend.lastFrame[(static_cast<size_t>(y) * 800 + x) * 3];
    }

    // Kept as a member so that a test can change one setting and write another movie with the same
    // size and colours.
    mSynth::sMovieSpec spec;
};

TEST_F(cMovieTest, PlaysToItsEndAndTheScriptGoesOn)
{
    const uint32_t start = backend.GetTicks();
    const uint64_t frames = backend.framesPresented;
    // The command returns only when the movie is over, so the clock and the frame counter can be
    // compared around it. The script's backslash has to work as a path separator.
    EXPECT_TRUE(DispatchCommand("movie", "movies\\clip.avi"));
    const uint32_t took = backend.GetTicks() - start;
    EXPECT_GE(took, 1000u);
    EXPECT_LT(took, 1300u);
    EXPECT_FALSE(MovieActive());
    EXPECT_GE(backend.framesPresented - frames, 10u);
    // The last picture, blue, kept in shape: black bars above and below.
    EXPECT_GT(Pixel(400, 300)[0], 150);
    // The 160x90 picture is scaled by 5 to 800x450, which leaves bars of (600 - 450) / 2 = 75
    // rows. Rows 30 and 570 are therefore black, and row 80 is just inside the picture. The limits
    // 150 and 60 leave room around the clip's 220 and 0.
    EXPECT_LT(Pixel(400, 300)[2], 60);
    EXPECT_EQ(Pixel(400, 30)[0], 0);
    EXPECT_EQ(Pixel(400, 570)[0], 0);
    EXPECT_GT(Pixel(400, 80)[0], 150);
    // The tone was heard.
    EXPECT_GT(Rms(Captured(4410, 22050)), 3000);
}

TEST_F(cMovieTest, WithMusicSwitchedOffItPlaysSilent)
{
    gConfig.bgmOn = 0;
    EXPECT_TRUE(DispatchCommand("movie", "movies/clip.avi"));
    EXPECT_EQ(Rms(backend.capturedAudio), 0);
    gConfig.bgmOn = 1;
    gConfig.bgmVolume = 50;
    // Drops the silent first run, so that the measured stretch belongs to the second one.
    backend.capturedAudio.clear();
    EXPECT_TRUE(DispatchCommand("movie", "movies/clip.avi"));
    const double half = Rms(Captured(4410, 22050));
    // A sine with a peak of 8000 has an RMS of 8000 / sqrt(2), about 5657. Volume 50 should give
    // half of that, about 2828, within 0.03 of the ratio.
    EXPECT_NEAR(half / (8000 / std::sqrt(2.0)), 0.5, 0.03);
}

TEST_F(cMovieTest, WithoutAnOutputDeviceThePicturesPlayAlone)
{
    // The output is shut down before the device is made unavailable, so StartSound has to fail and
    // the movie must keep time without any sound being consumed.
    ShutdownSound();
    backend.audioAvailable = false;
    ASSERT_FALSE(StartSound());
    // Twenty seconds of pictures and sound, whose sound is never taken.
    spec.frames = 200;
    // 200 frames at ten a second are 20 seconds. The new name leaves clip.avi as SetUp wrote it.
    ASSERT_TRUE(mSynth::WriteMovie(temp / "movies/long.avi", spec));
    const uint32_t start = backend.GetTicks();
    EXPECT_TRUE(DispatchCommand("movie", "movies/long.avi"));
    EXPECT_GE(backend.GetTicks() - start, 20000u - 17);
    EXPECT_LT(backend.GetTicks() - start, 20300u);
}

TEST_F(cMovieTest, CancelEndsIt)
{
    mPlatform::sEvent escape, backspace, tab, right;
    escape.type = backspace.type = tab.type = mPlatform::eEventType::KeyDown;
    escape.key = mPlatform::KeyEscape;
    backspace.key = mPlatform::KeyBackspace;
    tab.key = mPlatform::KeyTab;
    right.type = mPlatform::eEventType::MouseDown;
    right.button = mPlatform::MouseRight;
    for (const mPlatform::sEvent& cancel : {escape, backspace, tab, right})
    {
        const uint32_t start = backend.GetTicks();
        // The clip lasts 1000 ms, so an end between 300 and 400 ms can come only from the injected
        // event.
        backend.InjectAt(start + 300, cancel);
        // The mouse button gets its release 10 ms after the press, while the keys are injected as
        // presses only.
        if (cancel.type == mPlatform::eEventType::MouseDown)
        {
            mPlatform::sEvent up = cancel;
            up.type = mPlatform::eEventType::MouseUp;
            backend.InjectAt(start + 310, up);
        }
        EXPECT_TRUE(DispatchCommand("movie", "movies\\clip.avi"));
        const uint32_t took = backend.GetTicks() - start;
        EXPECT_GE(took, 300u) << cancel.key;
        EXPECT_LT(took, 400u) << cancel.key;
        EXPECT_FALSE(MovieActive());
        // The movie's own sound must stop with it; a buffer left playing would be heard over the
        // script that goes on.
        EXPECT_EQ(PlayingBuffers(), 0u);
    }
}

TEST_F(cMovieTest, AltReturnChangesNothingWhileItPlays)
{
    mPlatform::sEvent alt, ret;
    alt.type = ret.type = mPlatform::eEventType::KeyDown;
    alt.key = mPlatform::KeyAlt;
    ret.key = mPlatform::KeyReturn;
    alt.mods = ret.mods = mPlatform::ModAlt;
    const uint32_t start = backend.GetTicks();
    // Both events fall at 200 ms, well inside the clip, and are delivered while the command is
    // still running.
    backend.InjectAt(start + 200, alt);
    backend.InjectAt(start + 200, ret);
    EXPECT_TRUE(DispatchCommand("movie", "movies\\clip.avi"));
    EXPECT_FALSE(gDisplay.fullScreen);
    EXPECT_EQ(backend.fullScreenDepth, -1);
    // Without a movie the same keys switch.
    ASSERT_TRUE(SetDisplayMode(true));
    // The display is able to switch, so the false above is not for lack of a full-screen mode.
    EXPECT_TRUE(gDisplay.fullScreen);
}

TEST_F(cMovieTest, FilesThatCannotPlayAreSkipped)
{
    temp.Write("movies/noise.avi", std::string(5000, '\x37'));
    const std::string whole = temp.Read("movies/clip.avi");
    temp.Write("movies/cut.avi", whole.substr(0, whole.size() / 2));
    for (const char* name : {"movies/missing.avi", "movies/noise.avi", "", "../clip.avi", "/etc/passwd"})
    {
        const uint32_t start = backend.GetTicks();
        EXPECT_TRUE(DispatchCommand("movie", name)) << name;
        EXPECT_LT(backend.GetTicks() - start, 50u) << name;
        EXPECT_FALSE(MovieActive());
    }
    // A movie cut short plays what it has and ends.
    EXPECT_TRUE(DispatchCommand("movie", "movies/cut.avi"));
    EXPECT_FALSE(MovieActive());
    EXPECT_NE(Log().find("movie: refused ../clip.avi"), std::string::npos) << Log();
    EXPECT_TRUE(CanPlayMovies());
    // Each one that was not played is in the log, with what went wrong.
    EXPECT_NE(Log().find("movie: movies/missing.avi not found"), std::string::npos) << Log();
    EXPECT_NE(Log().find("movie: movies/noise.avi could not be played"), std::string::npos) << Log();
}

// Movie names are matched on disk without regard to letter case, as every other game file.
TEST_F(cMovieTest, NamesMatchWhateverTheirLetterCase)
{
    for (const char* name : {"MOVIES\\Clip.AVI", "movies/CLIP.avi"})
    {
        const uint32_t start = backend.GetTicks();
        EXPECT_TRUE(DispatchCommand("movie", name)) << name;
        EXPECT_GE(backend.GetTicks() - start, 1000u) << name;
    }
    EXPECT_EQ(Log().find("movie:"), std::string::npos) << Log();
}

// A sound track much shorter than its pictures: while the sound looks for more, the pictures
// read ahead are bounded by their bytes (large Motion JPEG pictures; the count of them alone
// would let the whole file in), and they all still play.
TEST_F(cMovieTest, ReadAheadIsBoundedByBytes)
{
    spec.width = 640;
    spec.height = 360;
    spec.frames = 240;
    spec.mjpeg = true;
    spec.soundPictures = 5;
    spec.painter = [](int frame, uint8_t* rgb, int width, int height)
    {
        uint32_t x = 2463534242u + static_cast<uint32_t>(frame);
        for (size_t i = 0; i < static_cast<size_t>(width) * height * 3; ++i)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            rgb[i] = static_cast<uint8_t>(x);
        }
    };
    const std::string path = temp / "movies/noise.avi";
    ASSERT_TRUE(mSynth::WriteMovie(path, spec));
    const uint64_t fileBytes = std::filesystem::file_size(path);
    mPlatform::cMovieDecoder* movie = mPlatform::OpenMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    std::vector<int16_t> sound(4410 * 2);
    uint64_t frames = 0, got;
    while ((got = mPlatform::DecodeMovieSound(movie, sound.data(), 4410)) == 4410)
        frames += got;
    frames += got;
    EXPECT_EQ(frames, 5u * 4410);
    EXPECT_LE(mPlatform::MovieQueuedBytesPeak(movie), (32u << 20) + fileBytes / spec.frames * 2);
    mPlatform::DiscardMovieSound(movie);
    std::vector<uint8_t> frame(800 * 600 * 3);
    int64_t ms = 0;
    int pictures = 0;
    while (mPlatform::DecodeMoviePicture(movie, frame.data(), 800, 600, 2400, ms))
        ++pictures;
    EXPECT_EQ(pictures, spec.frames);
    mPlatform::CloseMovie(movie);
}

// A mono sound track plays at equal level on both sides, as loud as the same tone in stereo.
TEST_F(cMovieTest, MonoSoundIsAsLoudAsStereo)
{
    for (int channels : {2, 1})
    {
        spec.toneChannels = channels;
        ASSERT_TRUE(mSynth::WriteMovie(temp / "movies/tone.avi", spec));
        backend.capturedAudio.clear();
        EXPECT_TRUE(DispatchCommand("movie", "movies/tone.avi"));
        const std::vector<int16_t> heard = Captured(4410, 22050);
        std::vector<int16_t> left, right;
        for (size_t i = 0; i + 1 < heard.size(); i += 2)
        {
            left.push_back(heard[i]);
            right.push_back(heard[i + 1]);
        }
        EXPECT_NEAR(Rms(left) / (8000 / std::sqrt(2.0)), 1.0, 0.02) << channels;
        EXPECT_NEAR(Rms(right) / (8000 / std::sqrt(2.0)), 1.0, 0.02) << channels;
    }
}

TEST_F(cMovieTest, StartingAMovieStopsMusicAndEnvironmentSound)
{
    WriteOgg("bgm", "theme.ogg", Chirp(44100, 2));
    WriteOgg("env", "rain.ogg", Chirp(44100, 2));
    PlayBgm("theme.ogg", true);
    PlayEnv("rain.ogg");
    // StartMovie returns while the movie is still playing, unlike the command, so its effect on
    // the other sounds can be checked midway.
    ASSERT_TRUE(StartMovie((temp / "movies/clip.avi").c_str()));
    EXPECT_FALSE(IsBgmPlaying());
    EXPECT_FALSE(IsEnvPlaying());
    EXPECT_TRUE(MovieIsPlaying());
    // Present shows nothing of its own while the movie plays.
    const uint64_t frames = backend.framesPresented;
    Present();
    EXPECT_EQ(backend.framesPresented, frames);
    StopMovie();
    EXPECT_FALSE(MovieIsPlaying());
}

} // namespace

namespace
{

TEST_F(cMovieTest, ClosingTheWindowStopsTheMovieAndTheSoundOutput)
{
    // Closing the window reaches the sound output through this hook, so it has to be set before
    // WindowProc gets the event.
    gSystemHooks.releaseSoundDevice = ReleaseSoundDevice;
    ASSERT_TRUE(StartMovie((temp / "movies/clip.avi").c_str()));
    mPlatform::sEvent close;
    close.type = mPlatform::eEventType::CloseRequest;
    WindowProc(close);
    EXPECT_FALSE(backend.HasMainWindow());
    EXPECT_FALSE(MovieActive());
    EXPECT_TRUE(backend.audioPaused);
    // Nothing is heard after the window has gone, though the output stays open until shutdown.
    WriteOgg("se", "hit.ogg", Chirp(44100, 2));
    // The captured audio holds two samples per frame, so half its size is the current frame.
    // Play(200) then adds 200 ms, which at 44100 Hz is the 8820 frames checked for silence.
    const size_t at = backend.capturedAudio.size() / 2;
    EXPECT_TRUE(PlaySe("hit.ogg"));
    Play(200);
    EXPECT_TRUE(SilentFrom(at, 8820));
}

} // namespace
