// The PNG decoder: the subset the game's pictures use (8 bits per channel, grey, true
// colour, true colour with alpha, palette; no interlacing), read chunk by chunk from a
// cFile; the image data is inflated whole, then unfiltered into a sprite's pixel buffer.
#pragma once

#include "res/File.h"

#include <cstddef>
#include <cstdint>

class cSprite;

class cPngLoader
{
  public:
    cPngLoader() = default;
    ~cPngLoader() { Reset(); }
    cPngLoader(const cPngLoader&) = delete;
    cPngLoader& operator=(const cPngLoader&) = delete;

    // Opens folder\name (looked up as cFile does), checks the signature and
    // reads the header chunk; on success the sprite's type, width, height and bytes per
    // pixel describe the image (its buffers are left to the caller).
    bool Open(const char* folder, const char* name, cSprite& sprite);
    // The same on a file image already in memory; the bytes must outlive the loader.
    bool OpenMemory(const uint8_t* data, size_t size, cSprite& sprite);
    // Palette images only: fills the first entries of a 768-byte palette (red, green,
    // blue) from the "PLTE" chunk, at most 256 entries.
    bool ReadPalette(uint8_t* palette);
    // Decodes every row into pixels (width * height * bytes per pixel bytes) in the
    // sprite's byte order. False when the data is damaged or ends before the last row;
    // the buffer's content is then unspecified.
    bool Decode(uint8_t* pixels);
    // Closes the file and frees the chunk buffer.
    void Reset();

  private:
    bool OpenHeader(cSprite& sprite);
    bool ReadSource(void* buffer, uint32_t length);
    bool ReadChunk();
    bool IsChunk(const char* type) const;
    uint8_t ReadByte();
    uint32_t ReadUint32();
    bool GatherImageData(size_t& size);

    char chunkType[4] = {};
    uint32_t remaining = 0;
    const uint8_t* cursor = nullptr;
    uint8_t imageType = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bytesPerPixel = 0;
    cFile file;
    uint8_t* chunkBuffer = nullptr;
    size_t chunkCapacity = 0;
    // The data of all "IDAT" chunks, gathered while decoding.
    uint8_t* imageData = nullptr;

    // Where the bytes come from: the open file, or a block of memory.
    const uint8_t* memory = nullptr;
    size_t sourceSize = 0;
    size_t sourceRead = 0;
    bool fileOpen = false;
    bool dataEnded = false;
};
