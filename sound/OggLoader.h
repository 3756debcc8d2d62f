// Ogg Vorbis sound files: read into memory through the file layer, their pages checked
// (sound/OggPages.h), decoded into 16-bit signed little-endian PCM, with the loop points of the
// "start" and "end" comments.
#pragma once

#include "platform/Audio.h"

#include <cstdint>
#include <vector>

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

    // Closes what was open, then reads folder\name, checks its pages and opens the decoder
    // on them. A sound that will not play is logged with the reason.
    bool Open(const char* folder, const char* name);
    // Fills length bytes with PCM, jumping back to the loop start at the loop end as often as
    // needed while the loop flag is set. False when the stream ended before the buffer was
    // full; the rest is silence. produced, when given, receives the bytes of sound written.
    bool Decode(void* buffer, int32_t length, int32_t* produced = nullptr);
    void Close();
    bool IsOpen() const { return decoder != nullptr; }
    // Length of the stream in sample frames (of a chained file, the links up to the first in
    // another format); 0 when the decoder cannot tell.
    int64_t TotalFrames() const;

    // The PCM produced: the file's own channels, or two for a file of more (mixed down).
    int32_t channels = 0;
    int32_t rate = 0;
    cOggStream stream;
    mPlatform::cVorbisDecoder* decoder = nullptr;
    int32_t section = 0;
    bool loop = false;
    int32_t loopStart = 0;
    int32_t loopEnd = 0; // 0: the end of the stream

    // The file's own channel count.
    int32_t sourceChannels = 0;
    // Work done, for the bounds on it: bytes taken from the file, seeks of the decoder.
    uint64_t bytesRead = 0;
    uint64_t seeks = 0;

    // A damaged stream that keeps reporting an error at the same place ends after this many
    // reads in a row without data.
    static constexpr int kMaxFailedReads = 32;
    // The file is read in pieces of this size, so junk after the last page is not read whole.
    static constexpr uint32_t kReadPiece = 256u << 10;
    // A loop region of at most this much PCM is decoded once and repeated from memory, so a
    // short region costs no seek per repeat.
    static constexpr uint32_t kLoopCacheBytes = 512u << 10;

  private:
    // Reads up to frames of PCM in the output format into out: the frames read, 0 at the end
    // of the stream (or of the part in the first link's format), negative for a hole.
    int32_t ReadFrames(uint8_t* out, int32_t frames);
    // Decodes the loop region into loopCache; false (and nothing kept) when it is longer than
    // the cache or empty.
    bool CacheLoopRegion();

    int64_t playableFrames = 0;
    std::vector<int16_t> scratch;    // the file's frames before a mix-down
    std::vector<int32_t> mixWeights; // left and right weight of each of them, 65536 = 1
    std::vector<uint8_t> loopCache;
    size_t cachePosition = 0;
    bool regionChecked = false; // whether the loop region's length is known
    bool fromCache = false;
};
