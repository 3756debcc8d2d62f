// Ogg Vorbis sound files: read whole into memory through the file layer, decoded into 16-bit
// signed little-endian PCM, with the loop points of the "start" and "end" comments.
#pragma once

#include "platform/Audio.h"

#include <cstdint>

// The decoder's data source: the file's bytes in memory.
class cOggStream
{
  public:
    cOggStream() = default;
    ~cOggStream() { Free(); }
    cOggStream(const cOggStream&) = delete;
    cOggStream& operator=(const cOggStream&) = delete;

    // An owned block of size + 7 bytes; data is rounded up to 8 inside it. False when the
    // block cannot be had.
    bool Allocate(int32_t bytes);
    void Free();

    // The four decoder callbacks.
    static size_t Read(void* destination, size_t itemSize, size_t itemCount, void* self);
    static int Seek(void* self, int64_t offset, int whence);
    static int Close(void* self);
    static long Tell(void* self);
    static const mPlatform::sVorbisCallbacks kCallbacks;

    uint8_t* allocation = nullptr;
    uint8_t* data = nullptr;
    uint8_t* readPosition = nullptr;
    int32_t size = 0;
    int32_t remaining = 0;
};

class cOggLoader
{
  public:
    cOggLoader() = default;
    ~cOggLoader() { Close(); }
    cOggLoader(const cOggLoader&) = delete;
    cOggLoader& operator=(const cOggLoader&) = delete;

    // Closes what was open, then reads folder\name and opens the decoder on it.
    bool Open(const char* folder, const char* name);
    // Fills length bytes with PCM, jumping back to the loop start at the loop end as often as
    // needed while the loop flag is set. False when the stream ended before the buffer was
    // full; the rest is silence.
    bool Decode(void* buffer, int32_t length);
    void Close();
    bool IsOpen() const { return decoder != nullptr; }
    // Length of the stream in sample frames; 0 when the decoder cannot tell.
    int64_t TotalFrames() const;

    int32_t channels = 0;
    int32_t rate = 0;
    cOggStream stream;
    mPlatform::cVorbisDecoder* decoder = nullptr;
    int32_t section = 0;
    bool loop = false;
    int32_t loopStart = 0;
    int32_t loopEnd = 0; // 0: the end of the stream

    // A damaged stream that keeps reporting an error at the same place ends after this many
    // reads in a row without data.
    static constexpr int kMaxFailedReads = 32;
};
