#include "gfx/Canvas.h"

bool cCanvas::Create()
{
    Free();
    pixelBlock = AllocImageBuffer(FrameBytes);
    if (!pixelBlock) return false;
    header.type = ImageBgr;
    header.width = ScreenWidth;
    header.height = ScreenHeight;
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
