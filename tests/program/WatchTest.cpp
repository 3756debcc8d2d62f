// Live reload (--watch): a picture and a line of the page being read change on disk, and the
// page is replayed with both; Shift+R replays by hand; without the watch nothing reloads.
#include "program/Watch.h"
#include "spots/SpotsFixture.h"

#include "app/SystemHooks.h"
#include "screens/Rollback.h"
#include "script/Script.h"
#include "script/Variables.h"

#include <algorithm>

namespace
{

class cWatch : public cSpotsFixture
{
  protected:
    void SetUp() override
    {
        cSpotsFixture::SetUp();
        temp.Write("data/flags.txt", "L0=x\r\n");
        temp.Write("data/script/start.txt", ".img 0 bg.png\r\nFirst line.\r\nSecond line.\r\n");
        WriteSolid("bg.png", 800, 600, 200, 40, 40);
        ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
        mRollback::Install();
        backend.frameLimit = 3000;
    }
    void TearDown() override
    {
        StopWatching();
        cSpotsFixture::TearDown();
    }

    bool Shown(const std::string& line) const
    {
        const auto& lines = RecordedTextLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Plays until the frame limit; once "First line." is up, edit() runs once.
    void PlayEditingOnce(const std::function<void()>& edit)
    {
        bool edited = false;
        backend.probe = [&](const uint8_t*, uint32_t)
        {
            if (edited || !Shown("First line.")) return;
            edited = true;
            edit();
        };
        RunMainLoop(); // a replay restarts the scenario, as a load does
        backend.probe = nullptr;
        EXPECT_TRUE(edited);
    }

    void EditPictureAndLine()
    {
        WriteSolid("bg.png", 800, 600, 30, 160, 60);
        temp.Write("data/script/start.txt", ".img 0 bg.png\r\nChanged line.\r\nSecond line.\r\n");
    }
};

} // namespace

TEST_F(cWatch, ChangedPictureAndLineOfThePageShowTogether)
{
    ASSERT_TRUE(StartWatching(temp / "data"));
    PlayEditingOnce([this] { EditPictureAndLine(); });
    EXPECT_TRUE(Shown("Changed line."));
    EXPECT_FALSE(Shown("Second line.")); // the reader never clicked on
    EXPECT_EQ(FramePixel(10, 10), (std::array<uint8_t, 3>{30, 160, 60}));
}

TEST_F(cWatch, WithoutTheWatchNothingReloadsAndShiftRIsNoReload)
{
    KeyAt(1500, 'R', mPlatform::ModShift);
    PlayEditingOnce([this] { EditPictureAndLine(); });
    EXPECT_FALSE(Shown("Changed line."));
    EXPECT_EQ(FramePixel(10, 10), (std::array<uint8_t, 3>{200, 40, 40}));
}

TEST_F(cWatch, ShiftRReplaysByHand)
{
    // The edit is made while the watch looks away; Shift+R brings it in.
    ASSERT_TRUE(StartWatching(temp / "data"));
    PlayEditingOnce(
        [this]
        {
            StopWatching();
            EditPictureAndLine();
            ASSERT_TRUE(StartWatching(temp / "data"));
            KeyAt(Now() + 100, 'R', mPlatform::ModShift);
        });
    EXPECT_TRUE(Shown("Changed line."));
    EXPECT_EQ(FramePixel(10, 10), (std::array<uint8_t, 3>{30, 160, 60}));
}
