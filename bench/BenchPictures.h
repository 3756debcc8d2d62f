// Pictures the scene benchmarks draw: made in memory, alike in every benchmark that compares
// scenes.
#pragma once

#include "gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

inline uint8_t Clamp(double v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A 400 x 600 figure with a soft edge: transparent around it, opaque inside, a blended rim.
inline void PaintCharacter(cSprite& sprite, int shade)
{
    sprite.Create(ImageAbgr, 400, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const double hx = (x - 200.0) / 64, hy = (y - 120.0) / 72;
            const double bx = (x - 200.0) / 152, by = (y - 450.0) / 240;
            const double d = std::min(std::sqrt(hx * hx + hy * hy), std::sqrt(bx * bx + by * by));
            uint8_t* p = sprite.header.pixels + (size_t(y) * 400 + x) * 4;
            p[0] = Clamp((1.0 - d) * 12 * 255);
            p[1] = uint8_t(shade + x / 8);
            p[2] = uint8_t(shade + y / 8);
            p[3] = uint8_t(255 - shade);
        }
}
