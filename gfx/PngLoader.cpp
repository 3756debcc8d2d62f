#include "gfx/PngLoader.h"

#include "gfx/ParallelInflate.h"
#include "gfx/PngFilters.h"
#include "gfx/Sprite.h"

#include "platform/Compression.h"

#include <cstring>

namespace
{
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// One buffer of the decoder, freed on every way out of Decode.
struct sBufferScope
{
    uint8_t* bytes = nullptr;
    ~sBufferScope() { FreeImageBuffer(bytes); }
};

} // namespace

void cPngLoader::Reset()
{
    if (fileOpen) file.Close();
    fileOpen = false;
    memory = nullptr;
    sourceSize = 0;
    sourceRead = 0;
    dataEnded = false;
    FreeImageBuffer(chunkBuffer);
    chunkBuffer = nullptr;
    chunkCapacity = 0;
    FreeImageBuffer(imageData);
    imageData = nullptr;
    std::memset(chunkType, 0, sizeof(chunkType));
    remaining = 0;
    cursor = nullptr;
    imageType = 0;
    width = 0;
    height = 0;
    bytesPerPixel = 0;
}

bool cPngLoader::Open(const char* folder, const char* name, cSprite& sprite)
{
    Reset();
    if (!file.Open(folder, name) || !file.FitsWhole(kMaxWholePicture)) return false;
    fileOpen = true;
    sourceSize = file.size;
    return OpenHeader(sprite);
}

bool cPngLoader::OpenMemory(const uint8_t* data, size_t size, cSprite& sprite)
{
    Reset();
    if (!data) return false;
    memory = data;
    sourceSize = size;
    return OpenHeader(sprite);
}

// The source is read strictly within its size: cFile accepts a short read at the end,
// so without this count a truncated file would hand over bytes that are not there.
bool cPngLoader::ReadSource(void* buffer, uint32_t length)
{
    if (length > sourceSize - sourceRead) return false;
    // An empty chunk's data: cFile refuses to read nothing.
    if (length == 0) return true;
    if (memory)
        std::memcpy(buffer, memory + sourceRead, length);
    else if (!fileOpen || !file.Read(buffer, length))
        return false;
    sourceRead += length;
    return true;
}

bool cPngLoader::ReadChunk()
{
    remaining = 0;
    cursor = nullptr;
    std::memset(chunkType, 0, sizeof(chunkType));

    uint8_t lengthBytes[4];
    if (!ReadSource(lengthBytes, 4)) return false;
    const uint32_t length = (uint32_t(lengthBytes[0]) << 24) | (uint32_t(lengthBytes[1]) << 16) |
                            (uint32_t(lengthBytes[2]) << 8) | lengthBytes[3];
    // A length beyond what the file still holds can only be damage; refusing it here
    // also keeps a bad length from asking for a huge allocation.
    if (size_t(length) + 8 > sourceSize - sourceRead) return false;

    const size_t need = size_t(length) + 4;
    if (need > chunkCapacity)
    {
        FreeImageBuffer(chunkBuffer);
        chunkCapacity = 0;
        chunkBuffer = AllocImageBuffer(need);
        if (!chunkBuffer) return false;
        chunkCapacity = need;
    }
    if (!ReadSource(chunkBuffer, uint32_t(need))) return false;
    // The CRC is read past and not checked.
    uint8_t crc[4];
    if (!ReadSource(crc, 4)) return false;

    std::memcpy(chunkType, chunkBuffer, 4);
    cursor = chunkBuffer + 4;
    remaining = length;
    return true;
}

bool cPngLoader::IsChunk(const char* type) const
{
    return std::memcmp(chunkType, type, 4) == 0;
}

uint8_t cPngLoader::ReadByte()
{
    if (remaining == 0) return 0;
    --remaining;
    return *cursor++;
}

uint32_t cPngLoader::ReadUint32()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | ReadByte();
    return value;
}

bool cPngLoader::OpenHeader(cSprite& sprite)
{
    uint8_t signature[8];
    if (!ReadSource(signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0) return false;
    if (!ReadChunk() || !IsChunk("IHDR") || remaining != 13) return false;

    const uint32_t w = ReadUint32();
    const uint32_t h = ReadUint32();
    const uint8_t bitDepth = ReadByte();
    const uint8_t colourType = ReadByte();
    const uint8_t compression = ReadByte();
    const uint8_t filterMethod = ReadByte();
    const uint8_t interlace = ReadByte();
    if (bitDepth != 8 || compression != 0 || filterMethod != 0 || interlace != 0) return false;

    // Only the four colour types the game uses; grey with alpha (4) and the values PNG
    // leaves undefined are refused.
    switch (colourType)
    {
    case 0:
        imageType = ImageGrey;
        break;
    case 2:
        imageType = ImageBgr;
        break;
    case 3:
        imageType = ImagePalette;
        break;
    case 6:
        imageType = ImageAbgr;
        break;
    default:
        return false;
    }
    bytesPerPixel = BytesPerPixelOf(imageType);
    if (w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide) ||
        !IsImageSizeAllowed(int32_t(w), int32_t(h), bytesPerPixel))
    {
        imageType = 0;
        return false;
    }
    width = w;
    height = h;

    sprite.header.type = imageType;
    sprite.header.width = int32_t(width);
    sprite.header.height = int32_t(height);
    sprite.header.bytesPerPixel = bytesPerPixel;
    return true;
}

bool cPngLoader::ReadPalette(uint8_t* palette)
{
    if (!palette || imageType != ImagePalette) return false;
    for (;;)
    {
        if (dataEnded || !ReadChunk()) return false;
        // The palette must come before the image data.
        if (IsChunk("IDAT") || IsChunk("IEND")) return false;
        if (IsChunk("PLTE") && remaining > 0) break;
    }
    uint32_t entries = remaining / 3;
    if (entries > 256) entries = 256;
    std::memcpy(palette, cursor, size_t(entries) * 3);
    return true;
}

// Reads every remaining chunk and gathers the data of the "IDAT" chunks, in order, into
// one buffer; an "IEND" chunk, a chunk that does not fit in the file, or a failed read
// ends the data (a chunk counts only once its CRC has been read past, as in ReadChunk).
// False only when the buffer cannot be had.
bool cPngLoader::GatherImageData(size_t& size)
{
    size = 0;
    // The file's remaining bytes bound the image data; chunks that are skipped are read
    // into the unused tail of the buffer.
    const size_t capacity = sourceSize - sourceRead;
    FreeImageBuffer(imageData);
    imageData = AllocImageBuffer(capacity);
    if (!imageData) return false;
    while (!dataEnded)
    {
        uint8_t head[8];
        if (!ReadSource(head, 8))
        {
            dataEnded = true;
            break;
        }
        const uint32_t length = BigEndian32(head);
        if (size_t(length) + 4 > sourceSize - sourceRead || std::memcmp(head + 4, "IEND", 4) == 0)
        {
            dataEnded = true;
            break;
        }
        uint8_t crc[4];
        if (!ReadSource(imageData + size, length) || !ReadSource(crc, 4))
        {
            dataEnded = true;
            break;
        }
        if (std::memcmp(head + 4, "IDAT", 4) == 0) size += length;
    }
    return true;
}

bool cPngLoader::Decode(uint8_t* pixels)
{
    if (!pixels || imageType == 0 || width == 0 || height == 0) return false;
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    // Each stored row is its filter type byte and the row's bytes.
    const size_t filteredBytes = (rowBytes + 1) * size_t(height);

    size_t dataSize = 0;
    if (!GatherImageData(dataSize)) return false;
    sBufferScope filtered;
    filtered.bytes = AllocImageBuffer(filteredBytes);
    if (!filtered.bytes) return false;
    PrepareForWriting(filtered.bytes, filteredBytes);
    // Large image data is inflated on several threads where that works out; whatever it
    // does not take is inflated on this thread alone, and the two give the same bytes.
    const unsigned pieces = mParallelInflate::PiecesFor(dataSize, filteredBytes);
    const bool inflated =
        (pieces >= 2 && mPlatform::IsAcceptedZlibHeader(imageData, dataSize) &&
         mParallelInflate::Inflate(imageData + 2, dataSize - 2, filtered.bytes, filteredBytes, pieces)) ||
        mPlatform::InflateZlibStream(imageData, dataSize, filtered.bytes, filteredBytes);
    FreeImageBuffer(imageData);
    imageData = nullptr;
    if (!inflated) return false;

    const mPngFilters::eReorderUnit unit = mPngFilters::BestReorderUnit();
    const uint8_t* row = filtered.bytes;
    for (uint32_t y = 0; y < height; ++y, row += rowBytes + 1)
    {
        uint8_t* out = pixels + size_t(y) * rowBytes;
        const uint8_t* prev = y > 0 ? out - rowBytes : nullptr;
        // Two Paeth rows in a row run side by side, the second a pixel behind the first.
        const uint8_t* next = row + rowBytes + 1;
        if (y + 1 < height && row[0] == 4 && next[0] == 4 &&
            mPngFilters::UnfilterPaethRowPair(row + 1, next + 1, out, out + rowBytes, prev, rowBytes,
                                              bytesPerPixel))
        {
            mPngFilters::ReorderPixels(out - rowBytes, width, bytesPerPixel, unit);
            mPngFilters::ReorderPixels(out, width, bytesPerPixel, unit);
            ++y;
            row = next;
            continue;
        }
        mPngFilters::UnfilterRow(row[0], row + 1, out, prev, rowBytes, bytesPerPixel);
        // The row above is no longer needed as a predictor, so it takes the sprite's
        // byte order now while it is still in the cache.
        if (prev) mPngFilters::ReorderPixels(out - rowBytes, width, bytesPerPixel, unit);
    }
    mPngFilters::ReorderPixels(pixels + size_t(height - 1) * rowBytes, width, bytesPerPixel, unit);
    return true;
}
