/*
 * Runs the Python picture generator into the fixture's temporary data/img folder, then loads its
 * output by bare file name. One sprite serves the whole table, so each load also has to replace
 * the record left by the one before. The pixel checks come last and look at two of the same
 * pictures for a gradient and for transparency.
 */
#include "gfx/GfxFixture.h"
#include "gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The generated demo pictures load, with the types and sizes the game expects of them.
class DemoPictures : public cGfxFixture
{
};

TEST_F(DemoPictures, GeneratedPicturesLoad)
{
    // A nonzero status from the shell means python3 can't be run here, so the test is skipped, not
    // failed.
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
    const std::string command = std::string("python3 \"") + KESTRUNE_SOURCE_DIR +
                                "/tools/make_demo_images.py\" \"" + (temp / "data/img") + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);

    struct sExpected
    {
        const char* name;
        // Sprite types: 1 palette indices, 2 grey, 3 blue-green-red, 4 alpha first.
        uint8_t type;
        int32_t width, height;
    };
    const sExpected pictures[] = {
        {"bg_sky.png", 3, 800, 600},         {"bg_room.png", 3, 800, 600},
        {"bg_street.png", 3, 800, 600},      {"bg_sunset.png", 1, 800, 600},
        {"ch_girl.png", 4, 400, 600},        {"sys_msgbox_base.png", 4, 750, 200},
        {"sys_msgbox_01.png", 4, 750, 200},  {"sys_msgbox_02.png", 4, 750, 200},
        {"sys_state_auto.png", 4, 120, 32},  {"sys_state_skip.png", 4, 120, 32},
        {"btn_start.png", 4, 600, 60},       {"btn_load.png", 4, 600, 60},
        {"btn_quit.png", 4, 600, 60},        {"mask_wipe_lr.png", 2, 800, 600},
        {"mask_radial.png", 2, 800, 600},    {"mask_blinds.png", 2, 800, 600},
        {"ch_girl_eyes.png", 4, 64, 48},     {"ch_girl_mouth.png", 4, 24, 24},
        {"balloon.png", 4, 60, 110},         {"roofs.png", 4, 800, 600},
        {"bg_night_field.png", 3, 800, 600},
    };
    cSprite sprite;
    for (const sExpected& p : pictures)
    {
        // A failed load ends the test, since the header checks below need a loaded picture.
        ASSERT_TRUE(sprite.Load(p.name)) << p.name;
        EXPECT_EQ(sprite.header.type, p.type) << p.name;
        EXPECT_EQ(sprite.header.width, p.width) << p.name;
        EXPECT_EQ(sprite.header.height, p.height) << p.name;
    }
    // The wipe runs from black at the left edge to white at the right.
    ASSERT_TRUE(sprite.Load("mask_wipe_lr.png"));
    EXPECT_EQ(sprite.header.pixels[0], 0);
    // Type 2 holds one byte per pixel, so index 799 ends the first 800-pixel row.
    EXPECT_EQ(sprite.header.pixels[799], 255);
    // The character stands on a clear field.
    ASSERT_TRUE(sprite.Load("ch_girl.png"));
    EXPECT_FALSE(sprite.IsOpaque(0, 0));
    EXPECT_TRUE(sprite.IsOpaque(200, 400));
}
