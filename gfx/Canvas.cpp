/*
 * Ties a frame buffer to its image header; Create frees any earlier frame first, and a failed
 * Create leaves the canvas empty.
 */
#include "gfx/Canvas.h"

bool cCanvas::Create()
{
    Free();
    pixelBlock = AllocImageBuffer(kFrameBytes);
    if (!pixelBlock) return false;
    header.type = ImageBgr;
    header.width = kScreenWidth;
    header.height = kScreenHeight;
    header.bytesPerPixel = 3;
    header.pixels = pixelBlock;
    return true;
}

void cCanvas::Free()
{
    header = sImageHeader{};
    FreeImageBuffer(pixelBlock);
    pixelBlock = nullptr;
}
