// The demo's choices, map and quiz played through headless: a reader who picks the second
// place, the closed school on the map and answers every question right sees those branches.
#include "spots/Quiz.h"
#include "spots/SpotsFixture.h"

#include "res/Archive.h"
#include "script/Script.h"
#include "script/Variables.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

class cDemoChoices : public cSpotsFixture
{
  protected:
    // The id to choose in the list and on the map.
    static constexpr int32_t kListPick = 2;
    static constexpr int32_t kMapPick = 3;

    // One reader's move per few frames: answer the quiz, pick a spot, or click the text on.
    void Read()
    {
        if (++frames % 4 != 0) return;
        int32_t x = 790, y = 5; // clear of every list, icon and answer
        if (const cQData* q = gQuiz.OpenQuestion())
        {
            x = 300;
            y = 400 + 40 * (q->correct - 1) + 20;
        }
        else if (IsChoiceTableLive())
        {
            const int32_t want =
                gChoiceSpots.Count() > 0 && gChoiceSpots.SpotAt(0).x == 100 ? kListPick : kMapPick;
            for (uint32_t i = 0; i < gChoiceSpots.Count(); ++i)
                if (gChoiceSpots.SpotAt(i).id == want)
                {
                    x = gChoiceSpots.SpotAt(i).CentreX();
                    y = gChoiceSpots.SpotAt(i).CentreY();
                }
        }
        PointAt(x, y);
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MouseDown;
        ev.button = mPlatform::MouseLeft;
        ev.x = x;
        ev.y = y;
        backend.Inject(ev);
        ev.type = mPlatform::eEventType::MouseUp;
        backend.Inject(ev);
    }
    int frames = 0;
};

TEST_F(cDemoChoices, ReaderBranchesThroughTheListTheMapAndTheQuiz)
{
    // The demo as built, with an archive of higher priority that starts it at its choices.
    const std::filesystem::path demo = std::filesystem::path(KESTRUNE_BIN).parent_path() / "data/demo.dat";
    if (!std::filesystem::exists(demo)) GTEST_SKIP() << "the demo archive is not built";
    std::filesystem::create_directories(temp / "data");
    std::filesystem::copy_file(demo, temp / "data/demo.dat");
    temp.Write("override/script/start.txt", ".CALL choice_demo.txt\r\n");
    const std::string command = std::string("\"" KESTPACK_BIN "\" create \"") + (temp / "data/start.dat") +
                                "\" \"" + (temp / "override") + "\" --priority 2 --key 0x5A > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(ScanArchives());
    ASSERT_TRUE(LoadVariableDefinitions("flags.txt"));
    // The window and choice pictures come from the archive now.
    SetWindowStyle(1);
    InitChoiceGraphics();
    const size_t logBefore = Log().size();
    gQuiz.FixSeed(7);
    backend.frameMs = 50;
    backend.frameLimit = 40000;
    backend.probe = [this](const uint8_t*, uint32_t) { Read(); };

    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(GetVariable("place"), kListPick);
    EXPECT_EQ(GetVariable("spot"), kMapPick);
    EXPECT_EQ(GetVariable("QUIZ"), 1);
    EXPECT_EQ(gQuiz.Rounds().size(), 3u);
    const auto& lines = RecordedTextLines();
    // "Aoi:全問正解、おめでとう！"
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "Aoi:\x91S\x96\xE2\x90\xB3\x89\xF0\x81\x41\x82\xA8\x82\xDF\x82\xC5\x82\xC6\x82\xA4\x81I"),
        lines.end());
    EXPECT_EQ(Log().substr(logBefore), ""); // every picture, map and question file was found
}
