// Rain splash points of one stage layer: where drops land on the top edges of the layer's
// base picture. The layer record owns one table; BuildSplashPoints fills it.
#pragma once

#include <cstdint>
#include <memory>

namespace mRainEffect
{

class cRainTable
{
  public:
    cRainTable() = default;
    cRainTable(const cRainTable&) = delete;
    cRainTable& operator=(const cRainTable&) = delete;

    // Forgets every splash point and releases the block.
    void Clear()
    {
        block.reset();
        capacity = 0;
        count = 0;
    }

    // Makes room for capacity points (all unused); false when the block cannot be had.
    bool Allocate(int32_t points);

    // Adds a point; false when the table is full.
    bool Add(int32_t x, int32_t y)
    {
        if (count >= capacity) return false;
        block[size_t(count)] = x;
        block[size_t(capacity) + size_t(count)] = y;
        ++count;
        return true;
    }

    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }
    // Point i relative to the base picture's top-left corner (i below Count()).
    int32_t X(int32_t i) const { return block[size_t(i)]; }
    int32_t Y(int32_t i) const { return block[size_t(capacity) + size_t(i)]; }

  private:
    // Two arrays in one block: capacity x values, then capacity y values.
    std::unique_ptr<int32_t[]> block;
    int32_t capacity = 0;
    int32_t count = 0;
};

} // namespace mRainEffect
