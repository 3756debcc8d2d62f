// The image header: every picture the program handles is an uncompressed raster
// described by this small header, shared by cSprite, cCanvas and cMask, so that any of
// them can be the source or the destination of a drawing routine.
#pragma once

#include <cstddef>
#include <cstdint>

// The frame is fixed for the whole run.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int32_t kFrameStride = kScreenWidth * 3;
constexpr size_t kFrameBytes = size_t(kFrameStride) * kScreenHeight;

// Pixel formats of the header's type byte.
enum eImageType : uint8_t
{
    ImageNone = 0,
    ImagePalette = 1, // 1 byte: palette index
    ImageGrey = 2,    // 1 byte: grey level
    ImageBgr = 3,     // 3 bytes: blue, green, red
    ImageAbgr = 4,    // 4 bytes: alpha, blue, green, red (straight alpha)
    ImageMask = 5,    // 1 byte: mask level
};

// The header every drawing routine works on. Rows run top-down and are packed, so the
// stride is width * bytesPerPixel. The palette holds 256 entries of red, green, blue.
struct sImageHeader
{
    uint8_t type = ImageNone;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    uint8_t* palette = nullptr;
    uint8_t* pixels = nullptr;
};

constexpr size_t kPaletteBytes = 768;

// Pictures larger than this are refused rather than allocated: a damaged or hostile file
// must not be able to ask for gigabytes.
constexpr int32_t kMaxImageSide = 16384;
constexpr size_t kMaxImageBytes = size_t(256) << 20;

// The bytes per pixel a type stores, 0 for an unknown type.
int32_t BytesPerPixelOf(uint8_t type);
// True when width x height x bytesPerPixel is a size the program is willing to allocate.
bool IsImageSizeAllowed(int32_t width, int32_t height, int32_t bytesPerPixel);

// Buffers of images and of the decoder start on a 32-byte boundary (the vector kernels
// like it; the records only promise 8). Null on failure; free with FreeImageBuffer.
uint8_t* AllocImageBuffer(size_t bytes);
void FreeImageBuffer(uint8_t* buffer);
// A large buffer that is about to be written whole (a picture being decoded) has its pages
// brought in with one call instead of a fault per page; smaller ones, and ones above 4 MiB,
// are left alone.
void PrepareForWriting(uint8_t* buffer, size_t bytes);
