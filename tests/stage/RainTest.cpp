// Rain streaks, splash points and their flicker, fireflies, and a composed rainy night
// held to a checked-in picture.
#include "stage/AnimeFixture.h"
#include "stage/Rain.h"

#include "gfx/PngDecode.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace
{

using Rain = cAnimeFixture;

constexpr int32_t kWholeScreen[4] = {0, 0, kScreenWidth, kScreenHeight};

RGB StageAt(int x, int y)
{
    const uint8_t* p = gStageCanvas.header.pixels + (size_t(y) * kScreenWidth + size_t(x)) * 3;
    return {p[2], p[1], p[0]};
}

bool Lit(int x, int y)
{
    return StageAt(x, y) != RGB{0, 0, 0};
}

// The lit pixel of every row of one streak on a black stage, row by row.
std::map<int, int> StreakOf(int32_t slant, uint32_t seed)
{
    ClearFrame(gStageCanvas);
    SeedAnimeRandom(seed);
    mRainEffect::DrawRainStreaks(1, slant, kWholeScreen);
    std::map<int, int> columnOfRow;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (Lit(x, y))
            {
                EXPECT_EQ(columnOfRow.count(y), 0u) << "two pixels on row " << y;
                columnOfRow[y] = x;
                // Black brightened toward white: k + 32 for k in 0..31, grey.
                const RGB p = StageAt(x, y);
                EXPECT_GE(p[0], 32);
                EXPECT_LE(p[0], 63);
                EXPECT_EQ(p[0], p[1]);
                EXPECT_EQ(p[0], p[2]);
            }
    return columnOfRow;
}

TEST_F(Rain, StreaksFallStraightOrDriftOnePixelPerStep)
{
    struct
    {
        int32_t slant;
        int drift; // per step: -1 left, +1 right, 0 none
        int shortestStep, longestStep;
    } const cases[] = {{0, 0, 0, 0},  {3, -1, 3, 4}, {5, -1, 1, 2},
                       {9, -1, 1, 2}, {-5, 1, 1, 2}, {-2, 1, 4, 5}};
    for (const auto& c : cases)
    {
        int drawn = 0;
        for (uint32_t seed = 1; seed < 40 && drawn < 4; ++seed)
        {
            const std::map<int, int> streak = StreakOf(c.slant, seed);
            if (streak.empty()) continue; // did not fit beside the edge
            ++drawn;
            // Contiguous rows, at most 160 of them, inside rows 1..598.
            EXPECT_EQ(streak.rbegin()->first - streak.begin()->first + 1, int(streak.size()));
            EXPECT_LE(streak.size(), 160u);
            EXPECT_GE(streak.begin()->first, 1);
            EXPECT_LE(streak.rbegin()->first, 598);
            std::vector<int> shiftRows;
            for (auto it = std::next(streak.begin()); it != streak.end(); ++it)
            {
                const int dx = it->second - std::prev(it)->second;
                if (dx == 0) continue;
                EXPECT_EQ(dx, c.drift) << "slant " << c.slant << " row " << it->first;
                shiftRows.push_back(it->first);
            }
            if (c.drift == 0)
            {
                EXPECT_TRUE(shiftRows.empty()) << c.slant;
                continue;
            }
            ASSERT_GE(shiftRows.size(), 2u) << c.slant;
            // One step for the whole streak, of g or g + 1 rows, g = max(1, 6 - |slant|).
            const int step = shiftRows[1] - shiftRows[0];
            EXPECT_GE(step, c.shortestStep) << c.slant;
            EXPECT_LE(step, c.longestStep) << c.slant;
            for (size_t i = 1; i < shiftRows.size(); ++i)
                EXPECT_EQ(shiftRows[i] - shiftRows[i - 1], step) << c.slant;
        }
        EXPECT_EQ(drawn, 4) << c.slant;
    }
}

TEST_F(Rain, StreaksStayInsideTheClipColumnsAndTheScreen)
{
    const int32_t clip[4] = {0, 100, 40, 200};
    ClearFrame(gStageCanvas);
    mRainEffect::DrawRainStreaks(300, 0, clip);
    mRainEffect::DrawRainStreaks(300, -4, clip);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (Lit(x, y))
            {
                ASSERT_LT(x, 40 + 160) << y;
                ASSERT_GE(y, 21) << x;
                ASSERT_LE(y, 200 + 79 + 160) << x;
            }
    // Nothing at all wrapped round to the end of the row above.
    for (int y = 0; y < kScreenHeight; ++y)
        ASSERT_FALSE(Lit(kScreenWidth - 1, y)) << y;
}

TEST_F(Rain, SplashPointsAreTheTopEdgesOfSolidRuns)
{
    mRainEffect::cRainTable table;
    cSprite clear;
    ASSERT_TRUE(clear.Create(ImageAbgr, 30, 20));
    EXPECT_TRUE(mRainEffect::BuildSplashPoints(table, clear));
    EXPECT_EQ(table.Count(), 0);

    cSprite solid;
    ASSERT_TRUE(solid.Create(ImageBgr, 30, 20));
    EXPECT_TRUE(mRainEffect::BuildSplashPoints(table, solid));
    ASSERT_EQ(table.Count(), 30);
    for (int32_t i = 0; i < 30; ++i)
    {
        EXPECT_EQ(table.X(i), i);
        EXPECT_EQ(table.Y(i), 0);
    }

    // Column 0: a run after ten clear rows counts again; column 1: after nine it does not;
    // column 2: one run at the bottom.
    cSprite runs;
    ASSERT_TRUE(runs.Create(ImageAbgr, 3, 30));
    auto solidAt = [&](int32_t x, int32_t y) { runs.header.pixels[(size_t(y) * 3 + size_t(x)) * 4] = 255; };
    for (int32_t y = 0; y < 30; ++y)
    {
        if (y < 5 || y >= 15) solidAt(0, y);
        if (y < 5 || y >= 14) solidAt(1, y);
    }
    solidAt(2, 29);
    EXPECT_TRUE(mRainEffect::BuildSplashPoints(table, runs));
    ASSERT_EQ(table.Count(), 4);
    const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {0, 15}, {1, 0}, {2, 29}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::pair(table.X(i), table.Y(i)), expected[i]) << i;

    // At most four points per column of width.
    cSprite stripes;
    ASSERT_TRUE(stripes.Create(ImageAbgr, 1, 110));
    for (int32_t y = 0; y < 110; y += 11)
        stripes.header.pixels[size_t(y) * 4] = 255;
    EXPECT_TRUE(mRainEffect::BuildSplashPoints(table, stripes));
    EXPECT_EQ(table.Count(), 4);

    cSprite empty;
    EXPECT_FALSE(mRainEffect::BuildSplashPoints(table, empty));
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(Rain, SplashesOutsideTheClipOrTheScreenAreSkipped)
{
    mRainEffect::cRainTable table;
    cSprite roof;
    ASSERT_TRUE(roof.Create(ImageBgr, 800, 5));
    ASSERT_TRUE(mRainEffect::BuildSplashPoints(table, roof));

    struct
    {
        int32_t x, y;
        int32_t clip[4];
        int lowX, highX, lowY, highY; // where lit pixels may be; highX < lowX: none at all
    } const cases[] = {
        {0, 50, {0, 0, 800, 600}, 0, 799, 45, 47},
        {0, 50, {0, 100, 800, 600}, 1, 0, 0, 0}, // above the clip rectangle
        {0, 2, {0, 0, 800, 600}, 1, 0, 0, 0},    // rows above the screen are skipped
        {-400, 50, {0, 0, 800, 600}, 0, 401, 45, 47},
        {500, 50, {0, 0, 800, 600}, 500, 799, 45, 47},
        {0, 50, {100, 0, 200, 600}, 100, 201, 45, 47},
    };
    for (const auto& c : cases)
    {
        ClearFrame(gStageCanvas);
        int lit = 0;
        for (int frame = 0; frame < 4; ++frame)
            mRainEffect::DrawSplashes(c.x, c.y, table, c.clip);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (Lit(x, y))
                {
                    ++lit;
                    ASSERT_TRUE(x >= c.lowX && x <= c.highX && y >= c.lowY && y <= c.highY)
                        << x << "," << y << " from " << c.x << "," << c.y;
                }
        if (c.highX >= c.lowX)
            EXPECT_GT(lit, 0) << c.x << "," << c.y;
        else
            EXPECT_EQ(lit, 0);
    }
}

TEST_F(Rain, NoAnimationStopsStreaksAndFirefliesButNotTheSplashes)
{
    WriteSolid("roof", 800, 100, 0, 0, 0);
    ASSERT_TRUE(Show(0, "Base=roof.png\nY: 0\nrain: 200 0\nhotaru:\n"));
    SetLayerY(0, 300);
    ComposeStage();
    int above = 0;
    for (int y = 0; y < 295; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            above += Lit(x, y);
    EXPECT_GT(above, 1000);

    gConfig.noAnimation = 1;
    int splashes = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        ComposeStage();
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (Lit(x, y))
                {
                    ASSERT_GE(y, 295) << x;
                    ASSERT_LE(y, 297) << x;
                    ++splashes;
                }
    }
    EXPECT_GT(splashes, 0);
}

TEST_F(Rain, FirefliesGlowOnTheirPathsAndPulse)
{
    // At t = 0 firefly 11 (5 x 5) sits at its centre (300, 280) with brightness 0 and the
    // first point (300, 200) is dark too; at t = 471 (sin(1.57) ~ 1) the first point glows
    // 79: blue and red + 79, green + 158.
    ClearFrame(gStageCanvas);
    mRainEffect::DrawFireflies(0);
    EXPECT_EQ(StagePixel(300, 200), (RGB{0, 0, 0}));
    EXPECT_EQ(StagePixel(300, 280), (RGB{0, 0, 0}));
    ClearFrame(gStageCanvas);
    mRainEffect::DrawFireflies(471);
    // Firefly 1: dx = trunc(80 sin 0.471) = 36, dy = trunc(60 sin 0.2355) = 13; halves 18, 6.
    EXPECT_EQ(StagePixel(318, 206), (RGB{79, 158, 79}));
    // The glow never leaves the 640 x 480 corner.
    for (uint32_t t = 0; t < 20000; t += 370)
    {
        ClearFrame(gStageCanvas);
        mRainEffect::DrawFireflies(t);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
            {
                if (x >= 640 || y >= 480)
                {
                    ASSERT_FALSE(Lit(x, y)) << t;
                }
            }
    }
}

// A street of two roofs in the rain under fireflies at 2.5 s from a fixed seed.
std::string EncodeStage()
{
    mPngTest::sPngPlan plan;
    plan.width = kScreenWidth;
    plan.height = kScreenHeight;
    plan.colourType = 2;
    const uint8_t* p = gStageCanvas.header.pixels;
    for (size_t i = 0; i < size_t(kScreenWidth) * kScreenHeight; ++i)
        plan.samples.insert(plan.samples.end(), {p[i * 3 + 2], p[i * 3 + 1], p[i * 3]});
    return mPngTest::Build(plan);
}

TEST_F(Rain, RainyNightMatchesTheReferencePicture)
{
    WriteGrey("night", 800, 600, [](uint32_t x, uint32_t y) { return uint8_t(20 + y / 12 + x / 40); });
    WriteRgba("houses", 600, 300,
              [](uint32_t x, uint32_t y)
              {
                  const bool roofA = x < 260 && y >= 60, roofB = x >= 320 && y >= 20 + (x - 320) / 4;
                  return roofA || roofB ? std::array<uint8_t, 4>{60, 50, 70, 255}
                                        : std::array<uint8_t, 4>{0, 0, 0, 0};
              });
    // The fireflies lie in a layer of their own: a program draws behind its own base.
    WriteDefinition("fireflies.img", "hotaru:\n");
    WriteDefinition("street.img", "Base=houses.png\nclip: 0 0 800 560\nrain: 60 3\nrain: 20 0\n");
    backend.SetClock(1000);
    ASSERT_TRUE(LoadLayer(0, "night.png"));
    ASSERT_TRUE(LoadLayer(5, "fireflies.img"));
    ASSERT_TRUE(SelectSection(5, 0));
    ASSERT_TRUE(LoadLayer(2, "street.img"));
    ASSERT_TRUE(SelectSection(2, 0));
    SeedAnimeRandom(2024);
    backend.SetClock(3500);
    ComposeStage();

    const char* reference = KESTRUNE_SOURCE_DIR "/tests/data/rain_golden.png";
    if (std::getenv("KESTRUNE_UPDATE_GOLDEN"))
    {
        std::ofstream(reference, std::ios::binary) << EncodeStage();
        GTEST_SKIP() << "reference written to " << reference;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << reference;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const mPngTest::sDecoded ref = mPngTest::DecodeWithLoader(bytes.str());
    ASSERT_TRUE(ref.ok);
    ASSERT_EQ(ref.width, kScreenWidth);
    ASSERT_EQ(ref.height, kScreenHeight);
    // Integer work throughout but for the sines of the fireflies: a library whose sine
    // rounds differently may move a glow by a level, never a streak.
    size_t differing = 0;
    for (size_t i = 0; i < kFrameBytes; ++i)
        if (std::abs(int(gStageCanvas.header.pixels[i]) - int(ref.pixels[i])) > 2) ++differing;
    EXPECT_EQ(differing, 0u);
}

} // namespace
