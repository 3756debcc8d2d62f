#include "app/Movie.h"

#include "app/Window.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Movie.h"
#include "res/Config.h"
#include "res/Log.h"
#include "sound/Sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t kPitch = kFrameWidth * 3;
// The sound ring: two halves of half a second each, refilled as the play position crosses.
constexpr uint32_t kSoundHalfBytes = mPlatform::kOutputRate / 2 * 4;
// How long the last picture stays when the movie gives no interval to go by.
constexpr int64_t kLastPictureMs = 40;

struct sMovie
{
    mPlatform::cMovieDecoder* decoder = nullptr;
    // The picture on show and the one decoded ahead. They are swapped, not copied, so the next
    // decode overwrites the older picture.
    std::vector<uint8_t> shown, next;
    bool hasNext = false;
    int64_t nextMs = 0;
    int64_t lastMs = 0;
    // The interval between the last two pictures: how long the last one stays.
    int64_t pictureMs = kLastPictureMs;
    uint32_t startTicks = 0;
    uint32_t soundBuffer = 0;
    // The half that last held the write position; 0 fits a ring started at its beginning.
    int32_t lastHalf = 0;
    bool soundEnded = false;
    // Frames really decoded, without the silence added behind them: the sound's length for the end
    // test.
    uint64_t soundFrames = 0;
    bool finished = false;
};

sMovie gMovie;

void PresentPicture(const uint8_t* frame)
{
    if (!mPlatform::Backend().HasMainWindow()) return;
    if (gDisplay.fullScreen && gDisplay.fullScreenDepth != 0)
        PresentFullScreenFrame(frame);
    else
        mPlatform::Backend().PresentFrame(frame, kFrameWidth, kFrameHeight, kPitch);
}

// Decodes sound into a region; silence after the end.
void FillSound(uint8_t* region, uint32_t bytes)
{
    if (!region) return;
    const uint32_t frames = bytes / 4;
    uint32_t got = 0;
    if (!gMovie.soundEnded)
    {
        got = mPlatform::DecodeMovieSound(gMovie.decoder, reinterpret_cast<int16_t*>(region), frames);
        if (got < frames)
        {
            // No more sound will be taken: its packets must not pile up ahead of the pictures.
            gMovie.soundEnded = true;
            mPlatform::DiscardMovieSound(gMovie.decoder);
        }
        gMovie.soundFrames += got;
    }
    std::memset(region + got * 4, 0, (frames - got) * 4);
}

void RefillSound()
{
    if (!gMovie.soundBuffer) return;
    uint32_t play = 0, write = 0;
    if (!mPlatform::GetSoundPositions(gMovie.soundBuffer, play, write)) return;
    // The half being written to is left alone and the other one refilled: once the write position
    // enters half 1, the lock starts at byte 0. Calls must come more often than every half second,
    // or a crossing goes unseen and old sound repeats.
    const int32_t half = write >= kSoundHalfBytes ? 1 : 0;
    if (half == gMovie.lastHalf) return;
    gMovie.lastHalf = half;
    mPlatform::sSoundRegions regions;
    if (!mPlatform::LockSoundBuffer(gMovie.soundBuffer, half == 1 ? 0 : kSoundHalfBytes, kSoundHalfBytes,
                                    regions))
        return;
    FillSound(regions.first, regions.firstBytes);
    FillSound(regions.second, regions.secondBytes);
    mPlatform::UnlockSoundBuffer(gMovie.soundBuffer);
}

void StartMovieSound()
{
    if (!mPlatform::MovieHasSound(gMovie.decoder)) return;
    gMovie.soundBuffer = mPlatform::CreateSoundBuffer(2, mPlatform::kOutputRate, 2 * kSoundHalfBytes);
    if (!gMovie.soundBuffer)
    {
        // No output: the pictures play alone, and the sound's packets must not pile up.
        mPlatform::DiscardMovieSound(gMovie.decoder);
        return;
    }
    mPlatform::sSoundRegions regions;
    if (mPlatform::LockSoundBuffer(gMovie.soundBuffer, 0, 2 * kSoundHalfBytes, regions))
    {
        FillSound(regions.first, regions.firstBytes);
        FillSound(regions.second, regions.secondBytes);
        mPlatform::UnlockSoundBuffer(gMovie.soundBuffer);
    }
    // The music channel's volume; silent when music is switched off.
    const int32_t attenuation = gConfig.bgmOn ? VolumeToAttenuation(gConfig.bgmVolume) : mPlatform::kSilence;
    mPlatform::SetSoundVolume(gMovie.soundBuffer, attenuation);
    mPlatform::PlaySoundBuffer(gMovie.soundBuffer, true);
}

// The unsigned difference stays right when the tick counter wraps past zero.
uint32_t Elapsed()
{
    return mPlatform::GetTicks() - gMovie.startTicks;
}

} // namespace

bool StartMovie(const char* path)
{
    if (!mPlatform::Backend().HasMainWindow()) return false;
    StopBgm(false);
    StopEnv(false);
    StopMovie();
    gMovie.decoder = mPlatform::OpenMovie(path);
    if (!gMovie.decoder)
    {
        // A file that does not play goes unreported; a player that is missing is worth a note.
        if (!mPlatform::MoviesSupported())
            LogMessage(
                "movie: movies cannot be played here (the movie module or its libraries are missing); %s "
                "is skipped",
                path ? path : "");
        return false;
    }
    gMovie.shown.assign(static_cast<size_t>(kPitch) * kFrameHeight, 0);
    gMovie.next.assign(gMovie.shown.size(), 0);
    int64_t firstMs = 0;
    if (!mPlatform::DecodeMoviePicture(gMovie.decoder, gMovie.shown.data(), kFrameWidth, kFrameHeight, kPitch,
                                       firstMs))
        return false;
    gMovie.hasNext = mPlatform::DecodeMoviePicture(gMovie.decoder, gMovie.next.data(), kFrameWidth,
                                                   kFrameHeight, kPitch, gMovie.nextMs);
    StartMovieSound();
    gMovie.startTicks = mPlatform::GetTicks() - static_cast<uint32_t>(std::max<int64_t>(firstMs, 0));
    gMovie.lastMs = firstMs;
    PresentPicture(gMovie.shown.data());
    return true;
}

bool MovieIsPlaying()
{
    if (!gMovie.decoder) return false;
    // The movie is released one call after its end was found. That call still answers true; the
    // following one finds no decoder and answers false.
    if (gMovie.finished)
    {
        StopMovie();
        return true;
    }
    const int64_t elapsed = Elapsed();
    bool due = false;
    // Pictures whose time has passed are skipped to the latest one.
    while (gMovie.hasNext && gMovie.nextMs <= elapsed)
    {
        gMovie.shown.swap(gMovie.next);
        if (gMovie.nextMs > gMovie.lastMs) gMovie.pictureMs = gMovie.nextMs - gMovie.lastMs;
        gMovie.lastMs = gMovie.nextMs;
        due = true;
        gMovie.hasNext = mPlatform::DecodeMoviePicture(gMovie.decoder, gMovie.next.data(), kFrameWidth,
                                                       kFrameHeight, kPitch, gMovie.nextMs);
    }
    if (due) PresentPicture(gMovie.shown.data());
    RefillSound();
    if (!gMovie.hasNext)
    {
        // The end: the last picture has had its time and the sound has played out.
        int64_t endMs = gMovie.lastMs + gMovie.pictureMs;
        if (gMovie.soundBuffer)
            endMs = gMovie.soundEnded
                        ? std::max<int64_t>(
                              endMs, static_cast<int64_t>(gMovie.soundFrames * 1000 / mPlatform::kOutputRate))
                        : INT64_MAX;
        if (elapsed >= endMs) gMovie.finished = true;
    }
    return true;
}

// Assigning a fresh sMovie clears both handles, so a second call releases nothing twice.
void StopMovie()
{
    if (gMovie.soundBuffer)
    {
        mPlatform::StopSoundBuffer(gMovie.soundBuffer);
        mPlatform::ReleaseSoundBuffer(gMovie.soundBuffer);
    }
    if (gMovie.decoder) mPlatform::CloseMovie(gMovie.decoder);
    gMovie = sMovie{};
}

// Asking this ends a movie that is playing.
bool CanPlayMovies()
{
    StopMovie();
    const bool supported = mPlatform::MoviesSupported();
    StopMovie();
    return supported;
}

bool MovieActive()
{
    return gMovie.decoder != nullptr;
}

uint32_t MovieWaitMs()
{
    if (!gMovie.decoder || !gMovie.hasNext) return 10;
    // Negative when the picture is overdue; the clamp makes -5 into 1 and 25 into 10, so the sound
    // is still looked after during long pictures.
    const int64_t until = gMovie.nextMs - Elapsed();
    return static_cast<uint32_t>(std::clamp<int64_t>(until, 1, 10));
}
