#include "sound/Sound.h"

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "res/Bytes.h"
#include "sound/OggLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{

struct sChannel
{
    const char* folder;
    bool enabled = true;
    // Read by the music stream when it applies the fade.
    std::atomic<int32_t> volume{100};
    // 0 means no buffer. The music does not use this field: its buffer is in gMusicBuffer, which
    // the worker can read atomically.
    uint32_t buffer = 0;
};

sChannel gSe{"se"};
sChannel gVoice{"voice"};
sChannel gEnv{"env"};
sChannel gBgm{"bgm"};

// Remembered names: the environment sound and the music (with its loop flag) come back with a
// saved game and when their channel is switched on again.
std::string gEnvName;
// Empty while a piece fades out, so a game saved during the fade comes back without music.
std::string gBgmName;
bool gBgmLoop = true;
std::string gVoiceFolder;
bool gSoundAvailable = false;

// The music stream. The loader belongs to the thread while it runs; the main thread clears
// running and joins the thread before it touches the loader or releases the buffer.
cOggLoader gMusic;
std::thread gStream;
std::atomic<uint32_t> gMusicBuffer{0};
std::atomic<bool> gRunning{false};
std::atomic<bool> gFading{false};
std::atomic<uint32_t> gFadeStart{0};
std::atomic<int32_t> gLastHalf{0};
// A piece that does not loop has ended once the output has played its last decoded byte:
// the time of that is set when the decode first comes short.
std::atomic<bool> gMusicEnding{false};
std::atomic<uint32_t> gMusicEndTicks{0};
// The ring's first fill is the thread's to do: PlayBgm started the buffer held (silent, not
// moving) and the thread lets it go once its first five seconds are in.
std::atomic<bool> gFirstFillPending{false};
bool gThreadEnabled = true;
// Only for waking the thread early when the music stops.
std::mutex gWakeLock;
std::condition_variable gWake;

// However the program ends (an exit from inside a library among them), a running stream is
// stopped and joined before the objects it uses go: a thread left joinable would abort.
struct sStreamJoiner
{
    ~sStreamJoiner()
    {
        {
            std::lock_guard<std::mutex> lock(gWakeLock);
            gRunning = false;
        }
        gWake.notify_all();
        if (gStream.joinable()) gStream.join();
    }
} gStreamJoiner;

void ReleaseBuffer(sChannel& channel)
{
    if (!channel.buffer) return;
    mPlatform::StopSoundBuffer(channel.buffer);
    mPlatform::ReleaseSoundBuffer(channel.buffer);
    channel.buffer = 0;
}

// Decodes into the one or two locked regions of a buffer; produced, when given, receives the
// bytes of sound written before the stream ended.
bool DecodeInto(cOggLoader& loader, const mPlatform::sSoundRegions& regions, uint32_t* produced = nullptr)
{
    int32_t first = 0, second = 0;
    bool full = loader.Decode(regions.first, static_cast<int32_t>(regions.firstBytes), &first);
    if (regions.second)
        full = loader.Decode(regions.second, static_cast<int32_t>(regions.secondBytes), &second) && full;
    if (produced) *produced = static_cast<uint32_t>(first) + static_cast<uint32_t>(second);
    return full;
}

// The decode of the music came short at ring offset end, while the output plays at play.
void NoteMusicEnd(uint32_t end, uint32_t play)
{
    if (gMusicEnding) return;
    const uint64_t bytesPerSecond = static_cast<uint64_t>(gMusic.rate) * gMusic.channels * 2;
    const uint32_t ahead = (end + kBgmBufferBytes - play) % kBgmBufferBytes;
    gMusicEndTicks = mPlatform::GetTicks() + static_cast<uint32_t>(ahead * 1000 / bytesPerSecond);
    gMusicEnding = true;
}

// Decodes a whole short sound into a new buffer of the channel.
bool LoadShortSound(sChannel& channel, const char* name)
{
    ReleaseBuffer(channel);
    cOggLoader loader;
    if (!loader.Open(channel.folder, name)) return false;
    const uint64_t frameBytes = static_cast<uint64_t>(loader.channels) * 2;
    // The length is what the stream claims; a damaged or hostile header cannot make it huge.
    uint64_t bytes = static_cast<uint64_t>(loader.TotalFrames()) * frameBytes;
    // The cap is rounded down to whole frames: with 6 bytes a frame, 67108864 becomes 11184810 x 6
    // = 67108860.
    bytes = std::min<uint64_t>(bytes, kMaxShortSoundBytes / frameBytes * frameBytes);
    channel.buffer = mPlatform::CreateSoundBuffer(loader.channels, loader.rate, static_cast<uint32_t>(bytes));
    if (!channel.buffer) return false;
    mPlatform::sSoundRegions regions;
    // On this failure the buffer stays with the channel, and the next ReleaseBuffer frees it.
    if (!mPlatform::LockSoundBuffer(channel.buffer, 0, static_cast<uint32_t>(bytes), regions)) return false;
    DecodeInto(loader, regions);
    mPlatform::UnlockSoundBuffer(channel.buffer);
    return true;
}

bool PlayOnce(sChannel& channel, const char* name)
{
    // A switched-off channel is no error, so the caller sees success without a sound.
    if (!channel.enabled) return true;
    if (!LoadShortSound(channel, name)) return false;
    mPlatform::SetSoundVolume(channel.buffer, VolumeToAttenuation(channel.volume));
    return mPlatform::PlaySoundBuffer(channel.buffer, false);
}

void ApplyFade()
{
    const uint32_t buffer = gMusicBuffer;
    if (!buffer) return;
    // Unsigned subtraction gives the right span even when the tick counter wraps around.
    const uint32_t elapsed = mPlatform::GetTicks() - gFadeStart.load();
    // Attenuation is in hundredths of a decibel and loses one for each millisecond. From volume
    // 100 it is -2500 after 2.5 seconds, and after 10 seconds it passes the silence limit.
    const int64_t a = static_cast<int64_t>(VolumeToAttenuation(gBgm.volume)) - elapsed;
    // This ends the sound but not the stream: the buffer and the worker stay until StopBgm
    // collects them.
    if (a < mPlatform::kSilence)
        mPlatform::StopSoundBuffer(buffer);
    else
        mPlatform::SetSoundVolume(buffer, static_cast<int32_t>(std::min<int64_t>(a, 0)));
}

// Decodes the whole ring from its start; a piece shorter than the ring is noted as ending.
void FillRing(uint32_t buffer)
{
    mPlatform::sSoundRegions regions;
    if (!mPlatform::LockSoundBuffer(buffer, 0, kBgmBufferBytes, regions)) return;
    uint32_t produced = 0;
    if (!DecodeInto(gMusic, regions, &produced)) NoteMusicEnd(produced, 0);
    mPlatform::UnlockSoundBuffer(buffer);
}

constexpr int kStartRestUs = 50;

void StreamMain()
{
    if (gFirstFillPending)
    {
        // A new thread may be placed on the processor of the thread that made it, and would
        // then take turns with it (for milliseconds, with the game's start on it). A moment's
        // sleep lets it wake on an idle one.
        std::this_thread::sleep_for(std::chrono::microseconds(kStartRestUs));
        const uint32_t buffer = gMusicBuffer;
        FillRing(buffer);
        // Until now the output played silence in the piece's place; it starts from its
        // beginning.
        mPlatform::HoldSoundBuffer(buffer, false);
        gFirstFillPending = false;
    }
    while (gRunning)
    {
        RefillBgm();
        std::unique_lock<std::mutex> lock(gWakeLock);
        gWake.wait_for(lock, std::chrono::milliseconds(kBgmRefillMs), [] { return !gRunning; });
    }
}

void CopyName(uint8_t* to, const std::string& name)
{
    CopyBounded(reinterpret_cast<char*>(to), kSoundBlockNameBytes, name.c_str());
}

std::string TakeName(const uint8_t* from)
{
    const char* text = reinterpret_cast<const char*>(from);
    // Reads at most 259 bytes, so a field without a terminator does not run into the next one.
    return std::string(text, strnlen(text, kSoundBlockNameBytes - 1));
}

} // namespace

int32_t VolumeToAttenuation(int32_t volume)
{
    // Zero and below must leave before the logarithm, which has no finite value there.
    if (volume <= 0) return mPlatform::kSilence;
    // Volume 50 gives 2000 x -0.30103 = -602.06, truncated to -602; volume 200 would give +602 and
    // is clamped to 0.
    const double a = 2000.0 * std::log10(volume / 100.0);
    return std::clamp(static_cast<int32_t>(std::trunc(a)), mPlatform::kSilence, 0);
}

bool PlaySe(const char* name)
{
    StopSe();
    return PlayOnce(gSe, name);
}

bool PlayVoice(const char* path)
{
    StopVoice();
    return PlayOnce(gVoice, path);
}

bool PlayEnv(const char* name)
{
    // A copy, because StopEnv(false) clears gEnvName and the argument could point into it.
    const std::string wanted = name ? name : "";
    if (EqualsNoCase(gEnvName.c_str(), wanted.c_str()) && IsEnvPlaying()) return true;
    StopEnv(false);
    // Stored before the switch is tested, so a sound asked for while the channel is off starts
    // when SetChannel turns it on.
    gEnvName = wanted;
    if (!gEnv.enabled) return true;
    if (!LoadShortSound(gEnv, wanted.c_str())) return false;
    mPlatform::SetSoundVolume(gEnv.buffer, VolumeToAttenuation(gEnv.volume));
    return mPlatform::PlaySoundBuffer(gEnv.buffer, true);
}

bool PlayBgm(const char* name, bool loop)
{
    if (!name || !*name) return false;
    if (EqualsNoCase(gBgmName.c_str(), name) && IsBgmPlaying()) return true;
    const std::string wanted = name;
    StopBgm(false);
    gBgmName = wanted;
    gBgmLoop = loop;
    if (!gBgm.enabled) return true;

    if (!gMusic.Open("bgm", wanted.c_str())) return false;
    gMusic.loop = loop;
    const uint32_t buffer = mPlatform::CreateSoundBuffer(gMusic.channels, gMusic.rate, kBgmBufferBytes);
    if (!buffer)
    {
        gMusic.Close();
        return false;
    }
    gMusicBuffer = buffer;
    mPlatform::SetSoundPosition(buffer, 0);
    // Where the output is a device playing in real time, the thread decodes the first five
    // seconds while the caller goes on; elsewhere (a virtual clock) they are decoded here, so
    // that a run repeats exactly.
    const bool handOver =
        gThreadEnabled && mPlatform::Backend().AudioInRealTime() && mPlatform::HoldSoundBuffer(buffer, true);
    if (!handOver) FillRing(buffer);
    mPlatform::SetSoundVolume(buffer, VolumeToAttenuation(gBgm.volume));
    if (!mPlatform::PlaySoundBuffer(buffer, true)) return false;

    gLastHalf = 0;
    gFirstFillPending = handOver;
    gRunning = true;
    if (gThreadEnabled) gStream = std::thread(StreamMain);
    return true;
}

void RefillBgm()
{
    const uint32_t buffer = gMusicBuffer;
    if (!buffer) return;
    if (gFading) ApplyFade();
    uint32_t play = 0, write = 0;
    if (!mPlatform::GetSoundPositions(buffer, play, write)) return;
    const int32_t half = write >= kBgmHalfBytes ? 1 : 0;
    if (half == gLastHalf) return;
    gLastHalf = half;
    mPlatform::sSoundRegions regions;
    const uint32_t offset = half == 1 ? 0 : kBgmHalfBytes;
    if (!mPlatform::LockSoundBuffer(buffer, offset, kBgmHalfBytes, regions)) return;
    if (gRunning)
    {
        uint32_t produced = 0;
        if (!DecodeInto(gMusic, regions, &produced)) NoteMusicEnd(offset + produced, play);
    }
    else
    {
        std::memset(regions.first, 0, regions.firstBytes);
        if (regions.second) std::memset(regions.second, 0, regions.secondBytes);
    }
    mPlatform::UnlockSoundBuffer(buffer);
}

void StopSe()
{
    ReleaseBuffer(gSe);
}

void StopVoice()
{
    ReleaseBuffer(gVoice);
}

void StopEnv(bool keepName)
{
    if (!keepName) gEnvName.clear();
    ReleaseBuffer(gEnv);
}

void StopBgm(bool keepName)
{
    if (!keepName) gBgmName.clear();
    gFading = false;
    {
        std::lock_guard<std::mutex> lock(gWakeLock);
        gRunning = false;
    }
    gWake.notify_all();
    if (gStream.joinable()) gStream.join();
    gFirstFillPending = false;
    gMusicEnding = false;
    const uint32_t buffer = gMusicBuffer.exchange(0);
    if (buffer)
    {
        mPlatform::StopSoundBuffer(buffer);
        mPlatform::ReleaseSoundBuffer(buffer);
    }
    gMusic.Close();
}

void FadeOutBgm()
{
    // A fade in progress keeps its start. The start first: the stream must never see the
    // flag with an old start time.
    if (!gFading)
    {
        gFadeStart = mPlatform::GetTicks();
        gFading = true;
    }
    gBgmName.clear();
}

bool IsVoicePlaying()
{
    return gVoice.buffer && mPlatform::SoundIsPlaying(gVoice.buffer);
}

bool IsEnvPlaying()
{
    return gEnv.buffer && mPlatform::SoundIsPlaying(gEnv.buffer);
}

bool IsBgmPlaying()
{
    const uint32_t buffer = gMusicBuffer;
    if (!buffer || gFading || !mPlatform::SoundIsPlaying(buffer)) return false;
    // A piece that has ended is not playing, though its buffer goes on with silence.
    return !gMusicEnding || static_cast<int32_t>(mPlatform::GetTicks() - gMusicEndTicks) < 0;
}

void SetChannel(eSoundChannel channel, bool enabled, int32_t volume)
{
    switch (channel)
    {
    case kChannelSe:
    case kChannelVoice:
    {
        sChannel& c = channel == kChannelSe ? gSe : gVoice;
        c.enabled = enabled;
        c.volume = volume;
        if (!enabled) ReleaseBuffer(c);
        if (c.buffer) mPlatform::SetSoundVolume(c.buffer, VolumeToAttenuation(volume));
        break;
    }
    case kChannelEnv:
    {
        gEnv.enabled = enabled;
        gEnv.volume = volume;
        if (enabled)
        {
            const std::string name = gEnvName;
            PlayEnv(name.c_str());
        }
        else
            StopEnv(true);
        if (gEnv.buffer) mPlatform::SetSoundVolume(gEnv.buffer, VolumeToAttenuation(volume));
        break;
    }
    case kChannelBgm:
    {
        gBgm.enabled = enabled;
        gBgm.volume = volume;
        if (enabled)
        {
            // A piece that has played to its end stays ended: a new volume does not start it.
            const std::string name = gBgmName;
            if (name.empty())
                StopBgm(false);
            else if (!(gMusicBuffer && gMusicEnding))
                PlayBgm(name.c_str(), gBgmLoop);
        }
        else
            StopBgm(true);
        if (gFading)
            ApplyFade();
        else if (gMusicBuffer)
            mPlatform::SetSoundVolume(gMusicBuffer, VolumeToAttenuation(volume));
        break;
    }
    }
}

bool StartSound()
{
    gSoundAvailable = mPlatform::Backend().OpenAudio();
    return gSoundAvailable;
}

void ShutdownSound()
{
    // All buffers are released and the worker is joined before the output closes beneath them.
    StopSe();
    StopVoice();
    StopEnv(false);
    StopBgm(false);
    mPlatform::Backend().CloseAudio();
    gSoundAvailable = false;
}

void ReleaseSoundDevice()
{
    mPlatform::Backend().PauseAudio(true);
}

bool SoundAvailable()
{
    return gSoundAvailable;
}

void SetVoiceFolder(const char* folder)
{
    gVoiceFolder = folder ? folder : "";
}

const char* VoiceFolder()
{
    return gVoiceFolder.c_str();
}

void SaveSoundBlock(uint8_t* block)
{
    // Clears the bytes the names do not fill and those after the loop flag, so they do not carry
    // old memory into the saved game.
    std::memset(block, 0, kSoundBlockBytes);
    CopyName(block, gEnvName);
    CopyName(block + kSoundBlockNameBytes, gBgmName);
    // The names lie at offsets 0, 260 and 520, the loop flag at 780.
    CopyName(block + 2 * kSoundBlockNameBytes, gVoiceFolder);
    block[kSoundBlockLoop] = gBgmLoop ? 1 : 0;
}

void RestoreSoundBlock(const uint8_t* block)
{
    const std::string env = TakeName(block);
    const std::string bgm = TakeName(block + kSoundBlockNameBytes);
    const bool loop = block[kSoundBlockLoop] != 0;
    // A restore that names what is playing keeps it playing, as a script line naming it would:
    // stepping back a page within one piece does not start it over.
    const bool keepEnv = !env.empty() && EqualsNoCase(gEnvName.c_str(), env.c_str()) && IsEnvPlaying();
    const bool keepBgm =
        !bgm.empty() && EqualsNoCase(gBgmName.c_str(), bgm.c_str()) && IsBgmPlaying() && gBgmLoop == loop;
    StopSe();
    StopVoice();
    if (!keepEnv) StopEnv(false);
    if (!keepBgm) StopBgm(false);
    gVoiceFolder = TakeName(block + 2 * kSoundBlockNameBytes);
    gEnvName = env;
    gBgmName = bgm;
    gBgmLoop = loop;
    if (!keepEnv && !env.empty()) PlayEnv(env.c_str());
    if (!keepBgm && !bgm.empty()) PlayBgm(bgm.c_str(), gBgmLoop);
}

void SetBgmThreadEnabled(bool enabled)
{
    gThreadEnabled = enabled;
}

void ResetSound()
{
    StopSe();
    StopVoice();
    StopEnv(false);
    StopBgm(false);
    gVoiceFolder.clear();
    gBgmLoop = true;
    for (sChannel* c : {&gSe, &gVoice, &gEnv, &gBgm})
    {
        c->enabled = true;
        c->volume = 100;
    }
    gThreadEnabled = true;
}
