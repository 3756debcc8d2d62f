// A fixed page of text compared with a checked-in picture, so that any change in glyph
// placement, wrapping or blending shows. Font rasterisers differ a little between
// versions, hence a tolerance: a shift of one pixel changes far more than it allows.
//
// Set KESTRUNE_UPDATE_GOLDEN=1 to write the reference anew after an intended change.
#include "gfx/PngDecode.h"
#include "gfx/PngTestFiles.h"
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

constexpr int32_t kPageW = 640, kPageH = 300;

const char* ReferencePath()
{
    return KESTRUNE_SOURCE_DIR "/tests/data/text_golden.png";
}

// The page: horizontal gothic with wrapping and the line-start rule, enlarged text, a
// vertical shadowed column block, Mincho and Times, on a dark blue background.
void RenderPage(cSprite& page)
{
    ASSERT_TRUE(page.Create(ImageBgr, kPageW, kPageH));
    for (int32_t i = 0; i < kPageW * kPageH; ++i)
    {
        page.header.pixels[i * 3 + 0] = 80;
        page.header.pixels[i * 3 + 1] = 30;
        page.header.pixels[i * 3 + 2] = 20;
    }

    cTextOut across;
    ASSERT_TRUE(across.SetFont(FaceGothic, 22, 6, false));
    across.left = 10, across.top = 10, across.right = 330, across.bottom = 290;
    across.Home();
    // 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。
    across.DrawString(page,
                      "\x8C\xE1\x94y\x82\xCD\x94L\x82\xC5\x82\xA0\x82\xE9\x81"
                      "B\x96\xBC\x91O\x82\xCD\x82\xDC"
                      "\x82\xBE\x96\xB3\x82\xA2\x81"
                      "B\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9"
                      "\x82\xC6\x82\xF1\x82\xC6\x8C\xA9\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81"
                      "B",
                      true);
    across.NewLine();
    across.colour[0] = 255, across.colour[1] = 220, across.colour[2] = 120;
    across.DrawString(page, "Kestrune 0.1 (ABC xyz)", true);
    across.NewLine();
    across.large = 1;
    across.DrawString(page, "\x91\xE5\x82\xAB\x82\xA2", true); // 大きい
    across.large = 0;

    cTextOut down;
    ASSERT_TRUE(down.SetFont(FaceGothicVertical, 22, 6, true));
    down.left = 340, down.top = 10, down.right = 630, down.bottom = 290;
    down.Home();
    // 「縦書き、ですね。」ー ABC
    down.DrawString(page,
                    "\x81u\x8F"
                    "c\x8F\x91\x82\xAB\x81"
                    "A\x82\xC5\x82\xB7\x82\xCB\x81"
                    "B\x81v\x81[ ABC"
                    "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD",
                    true);

    cTextOut mincho;
    ASSERT_TRUE(mincho.SetFont(FaceMincho, 16, 2, false));
    mincho.left = 10, mincho.top = 230, mincho.right = 330, mincho.bottom = 290;
    mincho.Home();
    mincho.DrawString(page, "\x96\xBE\x92\xA9\x82\xCC\x95\xB6\x8E\x9A", true); // 明朝の文字
    cTextOut times;
    ASSERT_TRUE(times.SetFont(FaceTimes, 16, 2, false));
    times.left = 10, times.top = 256, times.right = 330, times.bottom = 290;
    times.Home();
    times.DrawString(page, "Times New Roman, 16 px.", true);
}

std::string EncodePng(const cSprite& page)
{
    mPngTest::sPngPlan plan;
    plan.width = uint32_t(page.header.width);
    plan.height = uint32_t(page.header.height);
    plan.colourType = 2;
    const size_t n = size_t(page.header.width) * page.header.height;
    plan.samples.resize(n * 3);
    for (size_t i = 0; i < n; ++i)
    {
        plan.samples[i * 3 + 0] = page.header.pixels[i * 3 + 2];
        plan.samples[i * 3 + 1] = page.header.pixels[i * 3 + 1];
        plan.samples[i * 3 + 2] = page.header.pixels[i * 3 + 0];
    }
    return mPngTest::Build(plan);
}

} // namespace

TEST(TextGolden, PageMatchesTheReferencePicture)
{
    cSprite page;
    RenderPage(page);
    ASSERT_NE(page.header.pixels, nullptr);

    if (std::getenv("KESTRUNE_UPDATE_GOLDEN"))
    {
        std::ofstream(ReferencePath(), std::ios::binary) << EncodePng(page);
        GTEST_SKIP() << "reference written to " << ReferencePath();
    }

    std::ifstream in(ReferencePath(), std::ios::binary);
    ASSERT_TRUE(in) << "missing " << ReferencePath();
    std::stringstream bytes;
    bytes << in.rdbuf();
    const mPngTest::sDecoded ref = mPngTest::DecodeWithLoader(bytes.str());
    ASSERT_TRUE(ref.ok);
    ASSERT_EQ(ref.width, kPageW);
    ASSERT_EQ(ref.height, kPageH);
    ASSERT_EQ(ref.type, ImageBgr);

    // A pixel counts as different when a channel is off by more than 24; up to 0.3 % of
    // the page may differ (anti-aliasing noise), a misplaced glyph changes several times that.
    size_t differing = 0;
    const size_t n = size_t(kPageW) * kPageH;
    for (size_t i = 0; i < n * 3; i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(page.header.pixels[i + c]) - int(ref.pixels[i + c])) > 24)
            {
                ++differing;
                break;
            }
    const size_t allowed = n * 3 / 1000;
    if (differing > allowed)
    {
        const auto out = std::filesystem::temp_directory_path() / "kestrune_text_golden_actual.png";
        std::ofstream(out, std::ios::binary) << EncodePng(page);
        ADD_FAILURE() << differing << " pixels differ (allowed " << allowed << "); rendered page in " << out;
    }
}
