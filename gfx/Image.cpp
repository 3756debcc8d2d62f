#include "gfx/Image.h"

#include "platform/System.h"

#include <new>

namespace
{
constexpr std::align_val_t kBufferAlignment{32};
}

int32_t BytesPerPixelOf(uint8_t type)
{
    switch (type)
    {
    case ImagePalette:
    case ImageGrey:
    case ImageMask:
        return 1;
    case ImageBgr:
        return 3;
    case ImageAbgr:
        return 4;
    default:
        return 0;
    }
}

bool IsImageSizeAllowed(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    // At 4 bytes per pixel, 8192 x 8192 is exactly 256 MiB and passes; 16384 x 16384 fails.
    return size_t(width) * size_t(height) * size_t(bytesPerPixel) <= kMaxImageBytes;
}

uint8_t* AllocImageBuffer(size_t bytes)
{
    if (bytes == 0) bytes = 1;
    return static_cast<uint8_t*>(::operator new(bytes, kBufferAlignment, std::nothrow));
}

void FreeImageBuffer(uint8_t* buffer)
{
    // Memory from aligned new must go back through delete with the same alignment.
    if (buffer) ::operator delete(buffer, kBufferAlignment);
}

void PrepareForWriting(uint8_t* buffer, size_t bytes)
{
    // Below this a buffer comes from the heap's pages already in use, as a rule. Above the
    // cap (pictures far beyond the frame's size) the pages still come as they are written: a
    // damaged file claiming a huge size must not make the program take that memory at once.
    constexpr size_t kLargeBytes = size_t(256) << 10;
    constexpr size_t kCapBytes = size_t(4) << 20;
    if (buffer && bytes >= kLargeBytes && bytes <= kCapBytes) mPlatform::PopulatePages(buffer, bytes);
}
