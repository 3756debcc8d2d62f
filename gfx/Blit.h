// Drawing between images: a clipped copy of a rectangle of one image onto another,
// converting between the pixel types and blending by the source's alpha.
//
// All entry points take the destination first and return false when a needed pointer
// is missing or the pair of types has no kernel (a palette destination, a mask source,
// an empty image); true otherwise, also when clipping leaves nothing to draw.
#pragma once

#include "gfx/Image.h"

#include <cstdint>

// Draws the w x h area of src at (sx, sy) onto dst at (dx, dy), clipped to both images.
bool DrawRect(sImageHeader& dst, const sImageHeader& src, int32_t dx, int32_t dy, int32_t w, int32_t h,
              int32_t sx, int32_t sy);
// Draws the whole of src with its top-left corner at (x, y).
bool Draw(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y);
// Draws the whole of src so that (x, y) is one of its nine anchor points:
// 0 top-left, 1 top-right, 2 top centre, 3 bottom-left, 4 bottom-right, 5 bottom centre,
// 6 left centre, 7 right centre, 8 centre. Other values mean top-left.
bool DrawAnchored(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y, int32_t anchor);

// The grey level of a colour: BT.601 luma weights scaled to 256 (white gives 254).
inline uint8_t Luma(uint32_t red, uint32_t green, uint32_t blue)
{
    return uint8_t((76 * red + 150 * green + 29 * blue) >> 8);
}
