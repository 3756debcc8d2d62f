// Audio: the Ogg Vorbis decoder and the sound output's buffers (created, locked in regions,
// played, stopped, their level and positions), mixed by the open stream's mixer
// (platform/audio/Mixer.h) that the backend opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// Ogg Vorbis decoding (vorbisfile) on a data source of the caller's, read through four
// callbacks with the C library's fread/fseek/fclose/ftell meanings. Not thread-safe: one
// decoder is used by one thread at a time.

struct sVorbisCallbacks
{
    size_t (*read)(void* destination, size_t itemSize, size_t itemCount, void* source);
    int (*seek)(void* source, int64_t offset, int whence);
    int (*close)(void* source);
    long (*tell)(void* source);
};

class cVorbisDecoder;

// Opens a decoder on the source (no initial bytes); null when the stream is rejected. On
// failure the source is not closed.
cVorbisDecoder* OpenVorbis(void* source, const sVorbisCallbacks& callbacks);
// Clears the decoder, which closes the source through its close callback.
void CloseVorbis(cVorbisDecoder* decoder);
// The format of the link being decoded (the first before any read).
bool VorbisStreamInfo(cVorbisDecoder* decoder, int32_t& channels, int32_t& rate);
// The links of a chained file (one for a plain file), and one link's format and length in
// sample frames.
int32_t VorbisLinks(cVorbisDecoder* decoder);
bool VorbisLinkInfo(cVorbisDecoder* decoder, int32_t link, int32_t& channels, int32_t& rate, int64_t& frames);
// The first value of a comment tag (the tag compared as vorbisfile does, ignoring case);
// false when the stream has no comment block or no such tag.
bool VorbisComment(cVorbisDecoder* decoder, const char* tag, std::string& value);
// PCM positions and lengths in sample frames; negative on failure.
int64_t VorbisPcmTell(cVorbisDecoder* decoder);
int64_t VorbisPcmTotal(cVorbisDecoder* decoder);
bool VorbisPcmSeek(cVorbisDecoder* decoder, int64_t frame);
// Decodes up to length bytes of interleaved 16-bit signed little-endian PCM: the bytes
// produced, 0 at the end of the stream, negative for a hole or damaged data.
int32_t VorbisRead(cVorbisDecoder* decoder, void* buffer, int32_t length, int32_t& section);

// ---------------------------------------------------------------------------------------
// Sound output: one stream at 44100 Hz, 16 bits, stereo, into which the buffers that are
// playing are mixed. Each buffer holds 16-bit PCM in its own channel count and rate and is
// converted to the output as it plays; mono plays at equal level on both sides. Buffers are
// named by a non-zero identifier; an identifier that names no buffer (released, or never
// made because there is no output) makes every call fail quietly. Safe to call from any
// thread; a region of a buffer locked by one thread must not be released by another.

constexpr int32_t kOutputRate = 44100;
// Attenuation in hundredths of a decibel: 0 is full level, kSilence nothing.
constexpr int32_t kSilence = -10000;

// Up to two regions of a buffer (the second when the locked range wraps past its end).
struct sSoundRegions
{
    uint8_t* first = nullptr;
    uint32_t firstBytes = 0;
    uint8_t* second = nullptr;
    uint32_t secondBytes = 0;
};

// A buffer of bytes (rounded down to whole frames) in the format, silent, stopped, at full
// level. 0 without an output stream, for a size of 0 or a format outside 1..2 channels and
// 1000..192000 Hz.
uint32_t CreateSoundBuffer(int32_t channels, int32_t rate, uint32_t bytes);
void ReleaseSoundBuffer(uint32_t buffer);
// Locks bytes from offset (both taken modulo the buffer's size) for writing.
bool LockSoundBuffer(uint32_t buffer, uint32_t offset, uint32_t bytes, sSoundRegions& regions);
void UnlockSoundBuffer(uint32_t buffer);
// Starts playing from the current position, once or looping.
bool PlaySoundBuffer(uint32_t buffer, bool loop);
// A held buffer counts as playing but is not heard and does not move: the output plays
// silence in its place until it is let go, then plays it from where it stood. It lets a
// buffer be filled by another thread after it was started.
bool HoldSoundBuffer(uint32_t buffer, bool held);
void StopSoundBuffer(uint32_t buffer);
// -10000..0, applied as the gain 10^(attenuation / 2000); values outside are limited.
bool SetSoundVolume(uint32_t buffer, int32_t attenuation);
bool SetSoundPosition(uint32_t buffer, uint32_t offset);
// The byte offset being played and the first offset that may be written (the output has
// taken everything before it).
bool GetSoundPositions(uint32_t buffer, uint32_t& play, uint32_t& write);
bool SoundIsPlaying(uint32_t buffer);

class cMixer;

} // namespace mPlatform
