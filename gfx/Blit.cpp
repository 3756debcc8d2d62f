/*
 * Copies or blends a rectangle of one image onto another by clipping it, choosing a kernel for the
 * pair of pixel types and handing that kernel one block. Draw, DrawRows and DrawAnchored only work
 * out positions and areas; they all end in DrawRect, which does the clipping and checks the
 * buffers. No state is kept between calls.
 */
#include "gfx/Blit.h"

#include "gfx/BlitKernels.h"

#include <algorithm>
#include <cstdint>

namespace mBlitKernels
{

tKernel Find(uint8_t dstType, uint8_t srcType)
{
    // The vector lookup depends on the processor as well as the types, so a null answer from it
    // falls back to the scalar kernel.
    if (tKernel vector = FindVector(dstType, srcType)) return vector;
    return FindScalar(dstType, srcType);
}

} // namespace mBlitKernels

bool DrawRect(sImageHeader& dst, const sImageHeader& src, int32_t dx, int32_t dy, int32_t w, int32_t h,
              int32_t sx, int32_t sy)
{
    if (!dst.pixels && !src.pixels) return false;

    // Clipping runs in 64 bits so that extreme positions cannot overflow.
    int64_t x = dx, y = dy, width = w, height = h, srcX = sx, srcY = sy;
    // Cutting one image's edge moves the start in the other by the same amount, so pixels stay
    // paired: dx = -10, w = 50, sx = 0 becomes x = 0, width = 40, srcX = 10.
    if (srcX < 0)
    {
        width += srcX;
        x -= srcX;
        srcX = 0;
    }
    if (srcY < 0)
    {
        height += srcY;
        y -= srcY;
        srcY = 0;
    }
    if (x < 0)
    {
        width += x;
        srcX -= x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        srcY -= y;
        y = 0;
    }
    // A rectangle wholly past an edge comes out negative here: x = 650 on a 640-wide destination
    // gives at most -10.
    width = std::min({width, int64_t(dst.width) - x, int64_t(src.width) - srcX});
    height = std::min({height, int64_t(dst.height) - y, int64_t(src.height) - srcY});
    if (width <= 0 || height <= 0) return true;

    // Checked after clipping, so an empty area succeeds even if one image has no pixels.
    if (!dst.pixels || !src.pixels) return false;
    // A header whose pixel size does not match its type would send the kernel outside
    // the buffer.
    if (dst.bytesPerPixel != BytesPerPixelOf(dst.type) || src.bytesPerPixel != BytesPerPixelOf(src.type))
        return false;
    const mBlitKernels::tKernel kernel = mBlitKernels::Find(dst.type, src.type);
    if (!kernel) return false;
    if (src.type == ImagePalette && !src.palette) return false;

    mBlitKernels::sBlock block;
    // Rows are taken as tightly packed, with no padding between them.
    block.dstStride = size_t(dst.width) * size_t(dst.bytesPerPixel);
    block.srcStride = size_t(src.width) * size_t(src.bytesPerPixel);
    block.dst = dst.pixels + size_t(y) * block.dstStride + size_t(x) * size_t(dst.bytesPerPixel);
    block.src = src.pixels + size_t(srcY) * block.srcStride + size_t(srcX) * size_t(src.bytesPerPixel);
    block.width = int32_t(width);
    block.height = int32_t(height);
    block.palette = src.palette;
    kernel(block);
    return true;
}

bool Draw(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y)
{
    return DrawRect(dst, src, x, y, src.width, src.height, 0, 0);
}

bool DrawRows(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y, int32_t top, int32_t bottom)
{
    // In 64 bits: a picture placed near the ends of the range must not wrap.
    const int64_t from = std::max<int64_t>(top, y);
    const int64_t to = std::min<int64_t>(bottom, int64_t(y) + src.height);
    // Gives the same answer as DrawRect for an empty area.
    if (from >= to) return dst.pixels || src.pixels;
    // With y = 100, a height of 50 and rows [120, 130), this draws 10 rows starting at source row
    // 20.
    return DrawRect(dst, src, x, int32_t(from), src.width, int32_t(to - from), 0, int32_t(from - y));
}

bool DrawAnchored(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y, int32_t anchor)
{
    const int64_t w = src.width;
    const int64_t h = src.height;
    int64_t left = x, top = y;
    switch (anchor)
    {
    case kAnchorTopRight:
        left -= w;
        break;
    case kAnchorTopCentre:
        // Halves round down, so a width of 5 moves left by 2.
        left -= w / 2;
        break;
    case kAnchorBottomLeft:
        top -= h;
        break;
    case kAnchorBottomRight:
        left -= w;
        top -= h;
        break;
    case kAnchorBottomCentre:
        left -= w / 2;
        top -= h;
        break;
    case kAnchorLeftCentre:
        top -= h / 2;
        break;
    case kAnchorRightCentre:
        left -= w;
        top -= h / 2;
        break;
    case kAnchorCentre:
        left -= w / 2;
        top -= h / 2;
        break;
    default:
        break;
    }
    // A position that leaves the 32-bit range is far outside every image anyway.
    left = std::clamp<int64_t>(left, INT32_MIN, INT32_MAX);
    top = std::clamp<int64_t>(top, INT32_MIN, INT32_MAX);
    return Draw(dst, src, int32_t(left), int32_t(top));
}
