#include "gfx/WipeKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The soft wipe's vector step gives the bytes of the pixel-by-pixel one at every sweep
// position, over a mask that holds every level, for pixel counts around its 32-pixel groups.
TEST(WipeKernels, SoftStepMatchesThePixelLoop)
{
    std::mt19937 rng(7);
    for (size_t count : {size_t(1), size_t(31), size_t(32), size_t(33), size_t(95), size_t(1000)})
    {
        std::vector<uint8_t> mask(count), stage(count * 3), snapshot(count * 3);
        for (size_t i = 0; i < count; ++i)
            mask[i] = uint8_t(i % 3 == 0 ? rng() : i);
        // Whole runs of one level make groups that are all done or all waiting.
        for (size_t i = 0; i < count / 3; ++i)
            mask[i] = 0;
        for (auto& b : stage)
            b = uint8_t(rng());
        for (auto& b : snapshot)
            b = uint8_t(rng() % 5 == 0 ? 255 : rng());
        for (int32_t t = -256; t <= 256; ++t)
        {
            std::vector<uint8_t> fast(count * 3, 1), plain(count * 3, 2);
            mWipeKernels::SoftWipeStep(fast.data(), stage.data(), snapshot.data(), mask.data(), count, t);
            mWipeKernels::SoftWipeStepScalar(plain.data(), stage.data(), snapshot.data(), mask.data(), count,
                                             t);
            ASSERT_EQ(fast, plain) << "count " << count << " t " << t;
        }
    }
}

// The hard wipe's vector step takes the same pixels as the pixel loop at every limit.
TEST(WipeKernels, HardStepMatchesThePixelLoop)
{
    std::mt19937 rng(9);
    for (size_t count : {size_t(1), size_t(32), size_t(33), size_t(1000)})
    {
        std::vector<uint8_t> mask(count), stage(count * 3), screen(count * 3);
        for (size_t i = 0; i < count; ++i)
            mask[i] = uint8_t(i < count / 2 ? i / 40 : rng());
        for (auto& b : stage)
            b = uint8_t(rng());
        for (auto& b : screen)
            b = uint8_t(rng());
        for (int32_t limit = -1; limit <= 257; ++limit)
        {
            std::vector<uint8_t> fast = screen, plain = screen;
            mWipeKernels::HardWipeStep(fast.data(), stage.data(), mask.data(), count, limit);
            mWipeKernels::HardWipeStepScalar(plain.data(), stage.data(), mask.data(), count, limit);
            ASSERT_EQ(fast, plain) << "count " << count << " limit " << limit;
        }
    }
}

// The blend's ends and middle, worked by hand: weight 1 is nearly all new, 255 nearly all old.
TEST(WipeKernels, SoftStepBlendsByTheMaskLevel)
{
    const uint8_t stage[9] = {200, 100, 0, 200, 100, 0, 200, 100, 0};
    const uint8_t snapshot[9] = {0, 100, 200, 0, 100, 200, 0, 100, 200};
    const uint8_t mask[3] = {11, 138, 255};
    uint8_t out[9] = {};
    // t = 10: weights 1, 128 and 245.
    mWipeKernels::SoftWipeStep(out, stage, snapshot, mask, 3, 10);
    const uint8_t expected[9] = {198, 99, 0, 99, 99, 100, 7, 99, 191};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}
