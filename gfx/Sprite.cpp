#include "gfx/Sprite.h"

#include "gfx/PngLoader.h"

#include <algorithm>
#include <cstring>
#include <string>

bool cSprite::Create(uint8_t type, int32_t width, int32_t height)
{
    Free();
    if (type != ImageBgr && type != ImageAbgr) return false;
    const int32_t bpp = BytesPerPixelOf(type);
    if (!IsImageSizeAllowed(width, height, bpp)) return false;
    const size_t bytes = size_t(width) * size_t(height) * size_t(bpp);
    pixelBlock = AllocImageBuffer(bytes);
    if (!pixelBlock) return false;
    std::memset(pixelBlock, 0, bytes);
    header.type = type;
    header.width = width;
    header.height = height;
    header.bytesPerPixel = bpp;
    header.pixels = pixelBlock;
    return true;
}

bool cSprite::Load(const char* name)
{
    Free();
    if (!name || !name[0]) return false;

    // A name too long for a path is left to cFile to refuse and report. The loader closes
    // its file when it goes out of scope, on every path.
    cPngLoader loader;
    bool ok = loader.Open("img", name, *this);
    if (ok && header.type == ImagePalette)
    {
        paletteBlock = AllocImageBuffer(kPaletteBytes);
        ok = paletteBlock != nullptr;
        if (ok)
        {
            // Entries past the file's colours stay black.
            std::memset(paletteBlock, 0, kPaletteBytes);
            header.palette = paletteBlock;
            ok = loader.ReadPalette(paletteBlock);
        }
    }
    if (ok)
    {
        const size_t bytes = size_t(header.width) * size_t(header.height) * size_t(header.bytesPerPixel);
        pixelBlock = AllocImageBuffer(bytes);
        ok = pixelBlock != nullptr;
        if (ok)
        {
            PrepareForWriting(pixelBlock, bytes);
            header.pixels = pixelBlock;
            ok = loader.Decode(pixelBlock);
        }
    }
    loader.Reset();
    // A half-decoded picture is never shown: callers skip records without pixels.
    if (!ok) Free();
    return ok;
}

void cSprite::Free()
{
    // Create and Load begin here, so every new content gets a new number too.
    static uint64_t lastGeneration = 0;
    generation = ++lastGeneration;
    FreeImageBuffer(pixelBlock);
    FreeImageBuffer(paletteBlock);
    pixelBlock = nullptr;
    paletteBlock = nullptr;
    header = sImageHeader{};
}

void cSprite::Clear()
{
    if (!header.pixels) return;
    std::memset(header.pixels, 0,
                size_t(header.width) * size_t(header.height) * size_t(header.bytesPerPixel));
}

void cSprite::Fill(const uint8_t* pixel)
{
    if (!header.pixels || !pixel) return;
    const size_t bpp = size_t(header.bytesPerPixel);
    const size_t bytes = size_t(header.width) * size_t(header.height) * bpp;
    if (bytes == 0) return;
    // One pixel, then the filled part copied onto what follows it, doubling each time.
    std::memcpy(header.pixels, pixel, bpp);
    for (size_t done = bpp; done < bytes; done *= 2)
        std::memcpy(header.pixels + done, header.pixels, std::min(done, bytes - done));
}

bool cSprite::IsOpaque(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= header.width || y >= header.height || !header.pixels) return false;
    const size_t index = size_t(y) * size_t(header.width) + size_t(x);
    switch (header.type)
    {
    case ImageBgr:
        return true;
    case ImagePalette:
        return header.pixels[index] != 0;
    case ImageAbgr:
        return header.pixels[index * 4] != 0;
    default:
        return false;
    }
}
