/*
 * Checks choices laid out as icons on a map, from the text file that defines them to the id the
 * player's pick returns. Map writes a definition file, BeginChoice reads it into the icon and
 * place tables, AddMapOption joins one icon with one place into an entry of gChoiceSpots, and
 * WaitChoice plays the choice out. Those tables are global, so each test finishes with WaitChoice
 * or CancelChoice. Results are read from the tables, the pixels of the canvas and the log.
 */
#include "spots/SpotsFixture.h"

#include <string>

namespace
{

// Each picture has a flat colour of its own, so a single pixel tells which picture or frame was
// drawn there. The first four are the frames of icon4.png in order: at rest, hovered, pressed,
// closed.
constexpr std::array<uint8_t, 3> kIcon = {64, 64, 64}, kHover = {0, 96, 0}, kPressed = {0, 0, 96},
                                 kClosed = {96, 0, 0}, kYes = {0, 200, 0}, kNo = {200, 0, 0},
                                 kPlaceCap = {0, 0, 200}, kBlack = {0, 0, 0};

} // namespace

class cMapTest : public cSpotsFixture
{
  protected:
    void SetUp() override
    {
        cSpotsFixture::SetUp();
        // At 40 by 40 an icon placed at (100, 100) covers 100 to 139 both ways, which the hover
        // and click points below rely on.
        WriteFrames("icon4.png", 40, 40, {kIcon, kHover, kPressed, kClosed});
        WriteFrames("yes.png", 20, 10, {kYes});
        WriteFrames("no.png", 20, 10, {kNo});
        WriteFrames("placecap.png", 20, 10, {kPlaceCap});
    }

    // Writes map\<name> with the lines ended by CR LF.
    void Map(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        temp.Write("data/map/" + name, text);
    }

    // Hovers over (x, y) and draws the live tables.
    void DrawHovering(int32_t x, int32_t y)
    {
        ActivateSpotTables(kSpotsChoice);
        PointAt(x, y);
        // Without clearing, a caption drawn for an earlier hover point would still be there where
        // the next one expects black.
        ClearFrame(gScreenCanvas);
        DrawLiveSpotTables();
    }
};

TEST_F(cMapTest, DefinitionsReadKeywordsInAnyCaseAndKeepTheFirstOfAName)
{
    // Lines without a colon or with an unknown keyword such as "road" add nothing, and neither
    // does the one starting with a semicolon, though it contains "ICON:x".
    Map("town.txt",
        {"; a comment: ICON:x 1 x.png", "no colon here", "icon:shop 4 icon4.png yes.png no.png",
         "ICON:shop 2 other.png", "Icon:Shop 3 third.png", "PLACE:market 100 200 * 90 190",
         "pLaCe:market 1 1", "place:gate -5 +7 placecap.png x 3", "road:shop 1 1 1", "ICON:bare"});
    ASSERT_TRUE(BeginChoice("town.txt"));
    EXPECT_TRUE(IsMapChoice());
    const auto& icons = mSpots::MapIcons();
    ASSERT_EQ(icons.size(), 3u); // shop, Shop (names are case-sensitive), bare
    EXPECT_EQ(icons.at("shop").image, "icon4.png");
    EXPECT_EQ(icons.at("shop").frames, 4);
    EXPECT_EQ(icons.at("shop").captionAvailable, "yes.png");
    EXPECT_EQ(icons.at("shop").captionUnavailable, "no.png");
    EXPECT_EQ(icons.at("Shop").image, "third.png");
    EXPECT_EQ(icons.at("bare").frames, 0);
    EXPECT_EQ(icons.at("bare").image, "");
    const auto& places = mSpots::MapPlaces();
    // The second market line differs only in the case of its keyword, so it is a repeat and its 1
    // 1 is dropped.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places.at("market").x, 100);
    EXPECT_EQ(places.at("market").y, 200);
    EXPECT_EQ(places.at("market").caption, "*");
    EXPECT_EQ(places.at("gate").x, -5);
    EXPECT_EQ(places.at("gate").y, 7);
    EXPECT_EQ(places.at("gate").captionX, 0); // "x" is not a number
    EXPECT_EQ(places.at("gate").captionY, 3);
    CancelChoice();
    EXPECT_TRUE(mSpots::MapIcons().empty());
    EXPECT_TRUE(mSpots::MapPlaces().empty());
}

TEST_F(cMapTest, MissingOrEmptyMapFallsBackToAList)
{
    temp.Write("data/map/empty.txt", "");
    for (const char* name : {"nowhere.txt", "empty.txt"})
    {
        EXPECT_FALSE(BeginChoice(name)) << name;
        EXPECT_FALSE(IsMapChoice()) << name;
        EXPECT_TRUE(ChoiceTextImage().header.pixels) << name; // the items go into a list
    }
    EXPECT_NE(Log().find("map nowhere.txt not loaded"), std::string::npos) << Log();
    CancelChoice();
}

TEST_F(cMapTest, OverLongLinesAreCutAndReported)
{
    Map("long.txt", {"ICON:a 1 icon4.png " + std::string(3000, 'y'), "PLACE:p 1 2"});
    ASSERT_TRUE(BeginChoice("long.txt"));
    // "ICON:a 1 icon4.png " takes 19 bytes, so a line cut at 999 leaves 980 of the 3000 letters.
    EXPECT_EQ(mSpots::MapIcons().at("a").captionAvailable.size(), 999u - 19u);
    EXPECT_EQ(mSpots::MapPlaces().at("p").y, 2);
    EXPECT_NE(Log().find("line 1 is longer"), std::string::npos) << Log();
    CancelChoice();
    // Lines of up to 999 bytes are read whole and not reported.
    temp.Write("debug.txt", "");
    // 19 bytes and 980 letters make exactly 999, the longest line that is kept whole; CR LF is not
    // counted.
    Map("fits.txt", {"ICON:b 1 icon4.png " + std::string(999 - 19, 'z')});
    ASSERT_TRUE(BeginChoice("fits.txt"));
    EXPECT_EQ(mSpots::MapIcons().at("b").captionAvailable.size(), 999u - 19u);
    EXPECT_EQ(Log().find("longer"), std::string::npos) << Log();
    CancelChoice();
}

TEST_F(cMapTest, OptionsBecomeIconsWithTheirAvailability)
{
    Map("town.txt",
        {"ICON:shop 4 icon4.png yes.png no.png", "ICON:plain 1 icon4.png", "PLACE:a 100 100 * 300 300",
         "PLACE:b 200 100 * 300 300", "PLACE:c 100 200", "PLACE:d 200 200 placecap.png 400 400"});
    ASSERT_TRUE(BeginChoice("town.txt"));
    EXPECT_TRUE(mSpots::AddMapOption(1, "shop", "a", true));
    EXPECT_TRUE(mSpots::AddMapOption(2, "shop", "b", false));
    EXPECT_TRUE(mSpots::AddMapOption(4, "shop", "c", true));
    EXPECT_TRUE(mSpots::AddMapOption(5, "shop", "d", false));
    // A refused option takes no entry, which is why six calls leave four spots.
    EXPECT_FALSE(mSpots::AddMapOption(6, "Shop", "a", true)); // names are case-sensitive
    EXPECT_FALSE(mSpots::AddMapOption(7, "shop", "nowhere", true));
    ASSERT_EQ(gChoiceSpots.Count(), 4u);

    const struct
    {
        int32_t x, y;
        std::array<uint8_t, 3> a, b, caption, placeCaption;
    } cases[] = {
        {0, 0, kIcon, kClosed, kBlack, kBlack},        // nothing hovered; the unavailable one closed
        {110, 110, kHover, kClosed, kYes, kBlack},     // "*": the available caption
        {210, 110, kIcon, kClosed, kNo, kBlack},       // "*": the unavailable caption, fourth frame
        {110, 210, kIcon, kClosed, kBlack, kBlack},    // no caption
        {210, 210, kIcon, kClosed, kBlack, kPlaceCap}, // the place's own caption
    };
    // Pixels are sampled 5 inside each corner: a at (100, 100), b at (200, 100), the shared "*"
    // caption at (300, 300) and d's own caption at (400, 400). Hovering b leaves it on its closed
    // frame and changes only the caption.
    for (const auto& c : cases)
    {
        DrawHovering(c.x, c.y);
        EXPECT_EQ(CanvasPixel(105, 105), c.a) << c.x << "," << c.y;
        EXPECT_EQ(CanvasPixel(205, 105), c.b) << c.x << "," << c.y;
        EXPECT_EQ(CanvasPixel(305, 305), c.caption) << c.x << "," << c.y;
        EXPECT_EQ(CanvasPixel(405, 405), c.placeCaption) << c.x << "," << c.y;
    }

    // An unavailable option can still be chosen.
    ClickAtPoint(Now() + 50, 220, 120);
    // The click is queued beforehand because WaitChoice returns only when the choice is over. The
    // point (220, 120) is the middle of b, option 2.
    EXPECT_EQ(WaitChoice(), 2);
    EXPECT_TRUE(mSpots::MapIcons().empty());
    EXPECT_EQ(gChoiceSpots.Count(), 0u);
}

TEST_F(cMapTest, OverlappingIconsFavourTheEarlierOption)
{
    Map("m.txt", {"ICON:i 4 icon4.png", "PLACE:p 100 100", "PLACE:q 120 120"});
    ASSERT_TRUE(BeginChoice("m.txt"));
    ASSERT_TRUE(mSpots::AddMapOption(1, "i", "q", false));
    ASSERT_TRUE(mSpots::AddMapOption(2, "i", "p", true));
    DrawHovering(0, 0);
    // The icons share the square from 120 to 139, and (130, 130) lies in it. The option added
    // first is both drawn on top and given the click, so what is seen is what gets chosen.
    EXPECT_EQ(CanvasPixel(130, 130), kClosed); // option 1 lies on top
    ClickAtPoint(Now() + 50, 130, 130);
    EXPECT_EQ(WaitChoice(), 1);
}

TEST_F(cMapTest, KeysMoveBetweenIconsAndEnterChooses)
{
    Map("m.txt", {"ICON:i 4 icon4.png", "PLACE:w 100 300", "PLACE:e 500 300", "PLACE:n 300 100"});
    ASSERT_TRUE(BeginChoice("m.txt"));
    ASSERT_TRUE(mSpots::AddMapOption(1, "i", "w", true));
    ASSERT_TRUE(mSpots::AddMapOption(2, "i", "e", true));
    ASSERT_TRUE(mSpots::AddMapOption(3, "i", "n", true));
    // Starts on the centre of w, so the first key moves from a known icon.
    PointAt(120, 320);
    KeyAt(Now() + 50, mPlatform::KeyRight);  // to e
    KeyAt(Now() + 100, mPlatform::KeyUp);    // to n
    KeyAt(Now() + 150, mPlatform::KeyLeft);  // to w
    // From w, n's centre is nearer (200 across and 200 up) than e's (400 straight across), yet
    // Right goes to e: direction counts for more than distance.
    KeyAt(Now() + 200, mPlatform::KeyRight); // to e again
    KeyAt(Now() + 300, mPlatform::KeyReturn);
    EXPECT_EQ(WaitChoice(), 2);
}

TEST_F(cMapTest, MapWithoutIconsIsPassedOver)
{
    Map("m.txt", {"ICON:broken 0 icon4.png", "ICON:gone 1 missing.png", "PLACE:p 1 1"});
    ASSERT_TRUE(BeginChoice("m.txt"));
    mSpots::AddMapOption(1, "broken", "p", true);
    mSpots::AddMapOption(2, "gone", "p", true);
    // Options whose icon has no frames or no picture file are still entered; it is WaitChoice that
    // finds nothing to choose.
    EXPECT_EQ(gChoiceSpots.Count(), 2u);
    // No input is queued, so the wait has to end by itself, with 0 rather than an option's id.
    EXPECT_EQ(WaitChoice(), 0);
    EXPECT_NE(Log().find("no item to choose"), std::string::npos) << Log();
}

TEST_F(cMapTest, FiftyFirstOptionIsDropped)
{
    Map("m.txt", {"ICON:i 1 icon4.png", "PLACE:p 0 0"});
    ASSERT_TRUE(BeginChoice("m.txt"));
    // All the options share one icon and one place, which is allowed; only their number is
    // limited.
    for (int n = 1; n <= 50; ++n)
        ASSERT_TRUE(mSpots::AddMapOption(n, "i", "p", true));
    EXPECT_FALSE(mSpots::AddMapOption(51, "i", "p", true));
    EXPECT_EQ(gChoiceSpots.Count(), 50u);
    EXPECT_NE(Log().find("option 51 left out"), std::string::npos) << Log();
    CancelChoice();
}
