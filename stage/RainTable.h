// Rain particles of one stage layer. The layer record owns one table; the rain and firefly
// drawing fills it from the layer's base picture.
#pragma once

#include <cstdint>
#include <vector>

namespace mRainEffect
{

class cRainTable
{
  public:
    cRainTable() = default;
    cRainTable(const cRainTable&) = delete;
    cRainTable& operator=(const cRainTable&) = delete;

    // Forgets every particle and splash point.
    void Clear() { points.clear(); }

    // Splash points (x, y pairs inside the base picture) where drops may land.
    std::vector<int32_t> points;
};

} // namespace mRainEffect
