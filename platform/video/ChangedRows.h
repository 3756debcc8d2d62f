// Presenting only what changed: the 24-bit frame is compared with the 32-bit surface that
// shows the frame presented before, and only the pixels that differ are converted into it.
#pragma once

#include <cstdint>
#include <vector>

namespace mPlatform
{

struct sChangedRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Rows are grouped in bands of this many; each band with a change gives one rectangle.
constexpr int kChangedBandRows = 8;

// Brings surface (0x00RRGGBB words, the frame shown before) up to date with bgr (blue, green,
// red bytes): in each row the pixels from the first to the last that differ are converted and
// written, the others are only read. changed receives the rectangles that cover every written
// pixel: per band, the rows and columns it changed, merged with the band above where that does
// not make them much larger. whole converts every pixel and gives the whole frame (a surface
// whose content is not the last frame: new, resized, exposed).
void UpdateChangedRows(const uint8_t* bgr, int bgrPitch, uint8_t* surface, int surfacePitch, int width,
                       int height, bool whole, std::vector<sChangedRect>& changed);

// Converts pixels from..to (exclusive) of one row into 0x00RRGGBB words.
void BgrRowToXrgb(const uint8_t* bgr, uint8_t* xrgb, int from, int to);

} // namespace mPlatform
