// The four sound channels: sound effects and voices (once), the environment sound (looping)
// and the music, streamed through a five-second ring buffer by a worker thread.
//
// Everything here runs on the main thread except the music stream, whose thread touches only
// the music buffer, the music loader and the stream's atomic flags.
#pragma once

#include <cstddef>
#include <cstdint>

enum eSoundChannel : int32_t
{
    kChannelSe = 0,
    kChannelVoice = 1,
    kChannelEnv = 2,
    kChannelBgm = 3,
};

// The music ring buffer: two halves of 2.5 seconds at 44100 Hz stereo, the same byte sizes
// whatever the file's format.
constexpr uint32_t kBgmHalfBytes = 441000;
constexpr uint32_t kBgmBufferBytes = 2 * kBgmHalfBytes;
// The music stream wakes this often.
constexpr uint32_t kBgmRefillMs = 100;
// A short sound holds at most this much PCM; a longer one plays its first part.
constexpr uint32_t kMaxShortSoundBytes = 64u << 20;

// 2000 x log10(volume / 100) truncated toward zero, within -10000..0; 0 or less is silence.
int32_t VolumeToAttenuation(int32_t volume);

bool PlaySe(const char* name);
bool PlayVoice(const char* path);
bool PlayEnv(const char* name);
// Starts a piece from "bgm"; the same name already playing and not fading is left alone
// (letter case ignored).
bool PlayBgm(const char* name, bool loop);
void StopSe();
void StopVoice();
void StopEnv(bool keepName);
void StopBgm(bool keepName);
// The music falls by 1 dB every 100 ms until it stops; the name is forgotten, so the same
// piece can start again. A fade in progress goes on from its own start.
void FadeOutBgm();

bool IsVoicePlaying();
bool IsEnvPlaying();
// Playing, not fading, and not past the end of a piece that does not loop.
bool IsBgmPlaying();

// A channel's switch and volume (0..100), with the restarts and stops that follow.
void SetChannel(eSoundChannel channel, bool enabled, int32_t volume);

// Start-up: opens the output stream. Without one the game runs silent.
bool StartSound();
// Shutdown: stops se, voice, env and bgm and closes the output stream.
void ShutdownSound();
// The main window is gone: the output stops.
void ReleaseSoundDevice();
// True when the output stream could be opened at start-up.
bool SoundAvailable();

// The voice subfolder set by "voice \folder" (without the backslash).
void SetVoiceFolder(const char* folder);
const char* VoiceFolder();

// The sound block of a saved game: the env name, the bgm name, the voice subfolder (260
// bytes each) and the bgm loop flag.
constexpr size_t kSoundBlockBytes = 784;
constexpr size_t kSoundBlockNameBytes = 260;
constexpr size_t kSoundBlockLoop = 3 * kSoundBlockNameBytes;
void SaveSoundBlock(uint8_t* block);
// Stops the channels, takes the names back and restarts env, then bgm; an env or bgm that
// the block names and that is playing already (the same loop setting for bgm) goes on.
void RestoreSoundBlock(const uint8_t* block);

// One refill step of the music stream (what its thread does every 100 ms).
void RefillBgm();
// Tests: with false, PlayBgm starts no thread and the caller runs RefillBgm itself.
void SetBgmThreadEnabled(bool enabled);
// Puts the channels back as at program start (tests).
void ResetSound();
