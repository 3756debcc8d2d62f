/*
 * Owns one screen-sized byte raster and fills it by drawing a loaded picture through its header.
 */
#include "gfx/Mask.h"

#include "gfx/Blit.h"
#include "gfx/Sprite.h"

#include <cstring>

namespace
{
constexpr size_t kMaskBytes = size_t(kScreenWidth) * kScreenHeight;
}

bool cMask::Create()
{
    Free();
    pixelBlock = AllocImageBuffer(kMaskBytes);
    if (!pixelBlock) return false;
    header.type = ImageMask;
    header.width = kScreenWidth;
    header.height = kScreenHeight;
    header.bytesPerPixel = 1;
    header.pixels = pixelBlock;
    return true;
}

void cMask::Free()
{
    FreeImageBuffer(pixelBlock);
    pixelBlock = nullptr;
    // Clear and Load test header.pixels to see whether a buffer exists, so it must not outlive the
    // block.
    header = sImageHeader{};
}

void cMask::Clear()
{
    if (header.pixels) std::memset(header.pixels, 0, kMaskBytes);
}

bool cMask::Load(const char* name)
{
    if (!header.pixels && !Create()) return false;
    Clear();
    cSprite picture;
    // The old mask is already wiped here, so a failed load leaves it all zero.
    if (!picture.Load(name)) return false;
    return DrawAnchored(header, picture.header, kScreenWidth / 2, kScreenHeight / 2, kAnchorCentre);
}
