/*
 * Tests the blend of two pictures on two levels: the byte routines against plain reference
 * formulas, and the timed fade on a clock the tests move by hand. The timed tests put the old
 * picture on screen with RefreshStage, change the layer, then call StartCrossfade; the refresh
 * must come first, or there is no old picture to fade from. UpdateStage then shows the mix for the
 * current time and ends the fade. Scalar and packed formulas round differently, so expected values
 * depend on which one is in use.
 */
#include "stage/StageFixture.h"

#include "stage/Crossfade.h"

#include <cstring>
#include <random>
#include <vector>

namespace
{

// The two formulas written out plainly, one byte at a time.
uint8_t ScalarReference(uint8_t stage, uint8_t snapshot, uint32_t level)
{
    // The weights add up to 255 but the sum is divided by 256, so even two equal bytes can lose
    // one: 255 and 255 give 65025 / 256 = 254.
    return uint8_t((stage * level + snapshot * (255 - level)) / 256);
}
uint8_t PackedReference(uint8_t stage, uint8_t snapshot, uint32_t level)
{
    // Here the weights add up to 256, so equal bytes stay unchanged, and the largest sum, 255 *
    // 256 = 65280, still fits in 16 bits.
    return uint8_t((stage * level + snapshot * (256 - level)) / 256);
}

// The fixed seed makes a failure repeatable. At least three bytes are needed, since the first
// three are overwritten.
struct sBuffers
{
    explicit sBuffers(size_t n) : stage(n), snapshot(n), out(n)
    {
        std::mt19937 random(1234);
        for (size_t i = 0; i < n; ++i)
        {
            stage[i] = uint8_t(random());
            snapshot[i] = uint8_t(random());
        }
        // The extremes, where an overflowing lane or a wrong shift shows first.
        stage[0] = 255;
        snapshot[0] = 255;
        stage[1] = 0;
        snapshot[1] = 255;
        stage[2] = 255;
        snapshot[2] = 0;
    }
    std::vector<uint8_t> stage, snapshot, out;
};

TEST(CrossfadeBlend, ScalarMatchesTheFormulaAtEveryLevel)
{
    sBuffers b(301);
    for (uint32_t level = 0; level <= 255; ++level)
    {
        CrossfadeScalar(b.out.data(), b.stage.data(), b.snapshot.data(), b.out.size(), level);
        for (size_t i = 0; i < b.out.size(); ++i)
            ASSERT_EQ(b.out[i], ScalarReference(b.stage[i], b.snapshot[i], level))
                << "level " << level << " byte " << i;
    }
}

TEST(CrossfadeBlend, PackedMatchesTheFormulaOnEveryUnitAndLength)
{
    sBuffers b(1000);
    std::vector<eBlendUnit> units = {eBlendUnit::Portable};
    // Units are compared in ascending order, and one above the machine's best is left out because
    // its instructions could not run there.
    if (BestBlendUnit() >= eBlendUnit::Sse2) units.push_back(eBlendUnit::Sse2);
    if (BestBlendUnit() >= eBlendUnit::Avx2) units.push_back(eBlendUnit::Avx2);
    // Lengths around the vector widths exercise the tail after the vector loop.
    for (eBlendUnit unit : units)
        for (size_t length :
             {size_t(0), size_t(1), size_t(15), size_t(16), size_t(33), size_t(63), size_t(1000)})
            for (uint32_t level = 0; level <= 255; level += (length == 1000 ? 1 : 17))
            {
                // Refilling before each call gives the bytes past the length a known value.
                // Shorter lengths step the level by 17, which still reaches both 0 and 255 (15 *
                // 17).
                std::fill(b.out.begin(), b.out.end(), 0xEE);
                CrossfadePackedOn(unit, b.out.data(), b.stage.data(), b.snapshot.data(), length, level);
                for (size_t i = 0; i < length; ++i)
                    ASSERT_EQ(b.out[i], PackedReference(b.stage[i], b.snapshot[i], level))
                        << "unit " << int(unit) << " length " << length << " level " << level << " byte "
                        << i;
                for (size_t i = length; i < b.out.size(); ++i)
                    ASSERT_EQ(b.out[i], 0xEE) << "wrote past the end";
            }
}

// Without the limit, level 256 would turn a 255 over 0 into 255 where level 255 gives 254, and in
// the scalar formula 255 - 9999 would wrap as an unsigned number.
TEST(CrossfadeBlend, LevelsAboveTheRangeAreLimitedTo255)
{
    sBuffers b(40);
    std::vector<uint8_t> limited(40);
    CrossfadeScalar(limited.data(), b.stage.data(), b.snapshot.data(), 40, 255);
    CrossfadeScalar(b.out.data(), b.stage.data(), b.snapshot.data(), 40, 9999);
    EXPECT_EQ(b.out, limited);
    CrossfadePacked(limited.data(), b.stage.data(), b.snapshot.data(), 40, 255);
    CrossfadePacked(b.out.data(), b.stage.data(), b.snapshot.data(), 40, 256);
    EXPECT_EQ(b.out, limited);
}

using StageCrossfade = cStageFixture;

// From a grey-100 picture to a grey-200 one over 1000 ms, looked at on the screen canvas.
class StageCrossfadeTimes : public cStageFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StageCrossfadeTimes, ReachesHalfAtHalfTimeAndEndsExactlyAtTheStage)
{
    // This flag selects the formula: true takes the packed one, false the scalar one.
    gApp.mmxAvailable = GetParam();
    WriteSolid("old", 800, 600, 100, 100, 100);
    WriteSolid("new", 800, 600, 200, 200, 200);
    ASSERT_TRUE(LoadLayer(0, "old.png"));
    RefreshStage();
    ASSERT_TRUE(LoadLayer(0, "new.png"));
    StartCrossfade(1000);
    EXPECT_TRUE(IsCrossfading());
    // Level 0 shows the old picture: 100 * 255 / 256 = 99 scalar, 100 packed.
    const uint8_t first = GetParam() ? 100 : 99;
    EXPECT_EQ(ScreenPixel(5, 5), (RGB{first, first, first}));

    backend.Advance(500);
    UpdateStage(false);
    // level 128: (200 * 128 + 100 * 127) / 256 = 149 scalar, (200 * 128 + 100 * 128) / 256 = 150 packed.
    const uint8_t half = GetParam() ? 150 : 149;
    EXPECT_EQ(ScreenPixel(5, 5), (RGB{half, half, half}));
    EXPECT_TRUE(IsCrossfading());

    // At 999 ms the fade must still run; the next millisecond completes it.
    backend.Advance(499);
    UpdateStage(false);
    EXPECT_TRUE(IsCrossfading());

    backend.Advance(1);
    UpdateStage(false);
    EXPECT_FALSE(IsCrossfading());
    // The last step has to copy the stage, since blending at level 255 would leave 200 * 255 / 256
    // = 199 with either formula.
    EXPECT_EQ(std::memcmp(gScreenCanvas.header.pixels, gStageCanvas.header.pixels, kFrameBytes), 0);
}

INSTANTIATE_TEST_SUITE_P(BothFormulas, StageCrossfadeTimes, ::testing::Values(false, true));

// The clock goes from 0xFFFFFF00 past zero to 0x100. Elapsed time must come from an unsigned
// difference, 512 ms; comparing the two raw times would go wrong here.
TEST_F(StageCrossfade, ClockWrapDoesNotEndTheFade)
{
    backend.SetClock(0xFFFFFF00u);
    StartCrossfade(1000);
    backend.Advance(0x200); // past the wrap, 512 ms in
    UpdateStage(false);
    EXPECT_TRUE(IsCrossfading());
}

TEST_F(StageCrossfade, NoEffectsShowsTheNewPictureAtOnce)
{
    gConfig.noEffects = 1;
    WriteSolid("new", 800, 600, 200, 200, 200);
    RefreshStage();
    ASSERT_TRUE(LoadLayer(0, "new.png"));
    StartCrossfade(1000);
    // No fade is started, and the next update puts the stage on screen unblended.
    EXPECT_FALSE(IsCrossfading());
    UpdateStage(false);
    EXPECT_EQ(ScreenPixel(5, 5), (RGB{200, 200, 200}));
}

TEST_F(StageCrossfade, RefreshCancelsARunningFade)
{
    StartCrossfade(1000);
    ASSERT_TRUE(IsCrossfading());
    RefreshStage();
    EXPECT_FALSE(IsCrossfading());
}

} // namespace
