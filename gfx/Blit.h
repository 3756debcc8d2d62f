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
// Draws the part of src, placed with its top-left corner at (x, y), that falls on the rows
// [top, bottom) of dst: the same pixels there as Draw, the other rows left alone.
bool DrawRows(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y, int32_t top, int32_t bottom);
// The nine anchor points of a picture, by their codes 0 to 8.
enum eAnchor : int32_t
{
    kAnchorTopLeft = 0,
    kAnchorTopRight = 1,
    kAnchorTopCentre = 2,
    kAnchorBottomLeft = 3,
    kAnchorBottomRight = 4,
    kAnchorBottomCentre = 5,
    kAnchorLeftCentre = 6,
    kAnchorRightCentre = 7,
    kAnchorCentre = 8,
};
// Draws the whole of src so that (x, y) is the anchor point of src given by its code (an
// eAnchor); any other code means top-left.
bool DrawAnchored(sImageHeader& dst, const sImageHeader& src, int32_t x, int32_t y, int32_t anchor);

// The grey level of a colour: BT.601 luma weights scaled to 256 (white gives 254).
inline uint8_t Luma(uint32_t red, uint32_t green, uint32_t blue)
{
    return uint8_t((76 * red + 150 * green + 29 * blue) >> 8);
}
