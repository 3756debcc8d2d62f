#include "gfx/Mask.h"

#include "gfx/Blit.h"
#include "gfx/Sprite.h"

#include <cstring>

namespace
{
constexpr size_t MaskBytes = size_t(ScreenWidth) * ScreenHeight;
}

bool cMask::Create()
{
    Free();
    pixelBlock = AllocImageBuffer(MaskBytes);
    if (!pixelBlock) return false;
    header.type = ImageMask;
    header.width = ScreenWidth;
    header.height = ScreenHeight;
    header.bytesPerPixel = 1;
    header.pixels = pixelBlock;
    return true;
}

void cMask::Free()
{
    FreeImageBuffer(pixelBlock);
    pixelBlock = nullptr;
    header = sImageHeader{};
}

void cMask::Clear()
{
    if (header.pixels) std::memset(header.pixels, 0, MaskBytes);
}

bool cMask::Load(const char* name)
{
    if (!header.pixels && !Create()) return false;
    Clear();
    cSprite picture;
    if (!picture.Load(name)) return false;
    return DrawAnchored(header, picture.header, ScreenWidth / 2, ScreenHeight / 2, 8);
}
