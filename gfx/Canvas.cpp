#include "gfx/Canvas.h"

#include "platform/System.h"

bool cCanvas::Create()
{
    Free();
    pixelBlock = AllocZeroedImageBuffer(kFrameBytes);
    if (!pixelBlock) return false;
    // Every frame is written whole before long: its pages come in now, in one call, rather
    // than a fault at a time in the middle of drawing (a fade's first frame among them).
    mPlatform::PopulatePages(pixelBlock, kFrameBytes);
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
    FreeZeroedImageBuffer(pixelBlock);
    pixelBlock = nullptr;
}
