// The main loop on scenarios that never wait: the window's close and the quit signals still
// end them, and a run that waited on nothing is not started again at full speed.
#include "platform/System.h"
#include "program/App.h"
#include "app/Input.h"
#include "script/Variables.h"

#include "script/ScriptFixture.h"

#include <csignal>
#include <cstring>

namespace
{

class cMainLoop : public cScriptFixture
{
  protected:
    void TearDown() override
    {
        // The handlers belong to the program; the test runner gets its own behaviour back.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_DFL);
        cScriptFixture::TearDown();
    }

    // Runs the main loop as the program does; the close request comes at closeAtMs.
    void RunUntilClosed(uint32_t closeAtMs)
    {
        mPlatform::sEvent close;
        close.type = mPlatform::eEventType::CloseRequest;
        backend.InjectAt(closeAtMs, close);
        RunMainLoop();
    }
};

struct sNeverWaits
{
    const char* what;
    std::vector<std::string> lines;
};

const sNeverWaits kNeverWaits[] = {
    {"comments only", {"; nothing here", "#label", ""}},
    {"assignments only", {"?count = count + 1", "?other = 2"}},
    {"a choice that cannot be built", {".SELECT", "one", "two", ".END"}},
    {"a file that loads itself", {"?count = count + 1", ".LOAD start.txt"}},
};

} // namespace

TEST_F(cMainLoop, ScenarioThatNeverWaitsEndsOnTheWindowsClose)
{
    for (const sNeverWaits& c : kNeverWaits)
    {
        ResetScriptEngine();
        ResetInputState();
        ResetAppState();
        backend.CreateMainWindow("test", 800, 600);
        // Lines cost time on a real clock; here each look at the clock costs a millisecond.
        backend.tickStep = 1;
        ASSERT_TRUE(Define("G0=count\r\nL0=other\r\n"));
        Script("start.txt", c.lines);
        const uint32_t start = backend.GetTicks();
        RunUntilClosed(start + 200);
        EXPECT_FALSE(IsRunning()) << c.what;
        EXPECT_LT(backend.GetTicks() - start, 1000u) << c.what;
    }
}

TEST_F(cMainLoop, RunThatWaitedOnNothingIsReportedOnceAndPacedToAFrame)
{
    ASSERT_TRUE(Define("G0=count\r\n"));
    Script("start.txt", {"?count = count + 1"});
    RunUntilClosed(1000);
    // Every run rewrites the flag file; at one run a frame that is about 60 in a second,
    // where it used to be thousands.
    EXPECT_GE(GetVariable("count"), 30);
    EXPECT_LE(GetVariable("count"), 64);
    // シナリオが一度も待たずに終わりました, once.
    const std::string report =
        "\x83V\x83i\x83\x8A\x83I\x82\xAA\x88\xEA\x93x\x82\xE0\x91\xD2\x82\xBD\x82\xB8\x82\xC9\x8F"
        "I\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\n";
    EXPECT_EQ(Log(), report);
}

TEST_F(cMainLoop, QuitSignalsCloseTheWindowLikeItsFrame)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
    {
        ResetScriptEngine();
        ResetInputState();
        backend.CreateMainWindow("test", 800, 600);
        backend.tickStep = 1;
        Script("start.txt", {"?x = 1", ".LOAD start.txt"});
        mPlatform::InstallQuitSignalHandlers();
        std::raise(sig);
        RunMainLoop();
        EXPECT_FALSE(IsRunning()) << sig;
        EXPECT_FALSE(backend.HasMainWindow()) << sig;
    }
}

TEST_F(cMainLoop, SelfLoopingAssignmentsReachTheFlagFileByExit)
{
    ASSERT_TRUE(Define("G0=count\r\n"));
    backend.tickStep = 1;
    Script("start.txt", {"?count = count + 1", ".LOAD start.txt"});
    RunUntilClosed(300);
    const int32_t count = GetVariable("count");
    EXPECT_GT(count, 20) << "the loop ran";
    // What the last frame assigned is written at exit, as the program's shutdown does.
    EXPECT_TRUE(FlushPacedWrites(true));
    std::string bytes = temp.Read("save/flagdata.000");
    ASSERT_EQ(bytes.size(), 4000u);
    ScrambleBlock(bytes.data(), 4000);
    int32_t onDisk = 0;
    memcpy(&onDisk, bytes.data(), 4);
    EXPECT_EQ(onDisk, count);
}
