#include "gfx/PngLoader.h"

#include "gfx/PngFilters.h"
#include "gfx/Sprite.h"

#include <cstring>
#include <zlib.h>

namespace
{
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reorders one decoded row from the file's channel order to the sprite's.
void ReorderRow(uint8_t* row, uint32_t width, uint8_t imageType)
{
    if (imageType == ImageBgr)
    {
        for (uint32_t x = 0; x < width; ++x, row += 3)
        {
            const uint8_t red = row[0];
            row[0] = row[2];
            row[2] = red;
        }
    }
    else if (imageType == ImageAbgr)
    {
        // red, green, blue, alpha -> alpha, blue, green, red: a byte swap of the word.
        for (uint32_t x = 0; x < width; ++x, row += 4)
        {
            uint32_t v;
            std::memcpy(&v, row, 4);
            v = __builtin_bswap32(v);
            std::memcpy(row, &v, 4);
        }
    }
}

// Frees the row buffer and ends the inflater on every way out of Decode.
struct sInflateScope
{
    z_stream stream{};
    bool initialised = false;
    uint8_t* row = nullptr;
    ~sInflateScope()
    {
        if (initialised) inflateEnd(&stream);
        FreeImageBuffer(row);
    }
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
    if (!file.Open(folder, name)) return false;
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

bool cPngLoader::FetchImageData()
{
    while (!dataEnded)
    {
        if (!ReadChunk())
        {
            dataEnded = true;
            break;
        }
        if (IsChunk("IEND"))
        {
            dataEnded = true;
            break;
        }
        if (IsChunk("IDAT") && remaining > 0) return true;
    }
    remaining = 0;
    cursor = nullptr;
    return false;
}

bool cPngLoader::Decode(uint8_t* pixels)
{
    if (!pixels || imageType == 0 || width == 0 || height == 0) return false;
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);

    sInflateScope scope;
    scope.row = AllocImageBuffer(rowBytes + 1);
    if (!scope.row) return false;
    if (inflateInit(&scope.stream) != Z_OK) return false;
    scope.initialised = true;
    // The stream's checksum is neither computed nor checked, as the chunk CRCs are not:
    // decoding ends with the last row, usually before the checksum is even read, so it
    // could only ever reject some damaged files and not others.
#if ZLIB_VERNUM >= 0x1290
    inflateValidate(&scope.stream, 0);
#endif
    z_stream& zs = scope.stream;

    // The chunk read last (the header or the palette) holds no image data.
    zs.next_in = nullptr;
    zs.avail_in = 0;
    remaining = 0;

    for (uint32_t y = 0; y < height; ++y)
    {
        zs.next_out = scope.row;
        zs.avail_out = uInt(rowBytes + 1);
        while (zs.avail_out > 0)
        {
            if (zs.avail_in == 0)
            {
                // The data ran out before the last row: the picture is incomplete.
                if (!FetchImageData()) return false;
                zs.next_in = const_cast<Bytef*>(cursor);
                zs.avail_in = remaining;
                cursor += remaining;
                remaining = 0;
            }
            const int result = inflate(&zs, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
            {
                // The compressed stream is complete; bytes still in the chunk do not count.
                if (zs.avail_out > 0) return false;
                break;
            }
            if (result != Z_OK) return false;
        }

        uint8_t* out = pixels + size_t(y) * rowBytes;
        const uint8_t* prev = y > 0 ? out - rowBytes : nullptr;
        mPngFilters::UnfilterRow(scope.row[0], scope.row + 1, out, prev, rowBytes, bytesPerPixel);
        // The row above is no longer needed as a predictor, so it takes the sprite's
        // byte order now while it is still in the cache.
        if (prev) ReorderRow(out - rowBytes, width, imageType);
    }
    ReorderRow(pixels + size_t(height - 1) * rowBytes, width, imageType);
    return true;
}
