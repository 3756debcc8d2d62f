// The reading aids in the real program under Xvfb: each shown line on the X clipboard, read
// back with xclip, for a speaker's line, narration and Japanese text; self-voicing against a
// stand-in speech service, and without one.
#include "e2e/XSession.h"
#include "res/Config.h"
#include "res/SaveFolder.h"
#include "support/SpeechStandIn.h"

#include <cstring>

namespace
{

class ReadingAidsE2E : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip leaves `SetUp` at once and the test body does not run, so no test uses a
        // `session` that was never made.
        if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
        if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
        session = std::make_unique<cXSession>(1024, 768);
        if (!session->DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    }

    // The configuration file beside the game with the option bits set.
    void StoreOptions(uint8_t options)
    {
        // The block is built in the global configuration, so the test process's own values are set
        // aside and put back once the bytes are copied.
        sConfig saved = gConfig;
        DefaultConfig();
        gConfig.options = options;
        std::string block(reinterpret_cast<const char*>(&gConfig), sizeof gConfig);
        gConfig = saved;
        // Only the copy is scrambled, in place, just before it is written; `gConfig` stays
        // readable.
        ScrambleBlock(block.data(), uint32_t(block.size()));
        session->Temp().Write("game/save/confdata.000", block);
    }

    // The clipboard's text once it equals want, within tries x 50 ms; what it held last else.
    std::string WaitForClipboard(const std::string& want, int tries)
    {
        std::string got;
        // 100 tries allow at least five seconds and 10 about half a second, plus the time xclip
        // takes. On a timeout the last text is returned, so the failed comparison shows what was
        // there.
        for (int i = 0; i < tries; ++i)
        {
            got = session->Run("xclip -o -selection clipboard 2>/dev/null");
            if (got == want) break;
            cXSession::Sleep(50);
        }
        return got;
    }

    std::unique_ptr<cXSession> session;
};

} // namespace

TEST_F(ReadingAidsE2E, EachShownLineIsOnTheClipboardAsUtf8)
{
    StoreOptions(kOptionClipboard);
    // Kei:こんにちは、[世界]！  /  narration  /  ナレーション
    session->Loose("script/start.txt",
                   "Kei:\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x41[\x90\xA2\x8A\x45]\x81\x49\r\n"
                   "plain narration\r\n"
                   "\x83i\x83\x8C\x81[\x83V\x83\x87\x83\x93\r\n"
                   ".wait -1\r\n");
    ASSERT_TRUE(session->Start()) << session->Stderr();
    // The script's bytes are Shift JIS and the clipboard's are UTF-8. The speaker's name goes
    // before the corner brackets and the square brackets around the word are dropped.
    const std::string lines[] = {
        "Kei\xE3\x80\x8C\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE4\xB8\x96"
        "\xE7\x95\x8C\xEF\xBC\x81\xE3\x80\x8D", // Kei「こんにちは、世界！」
        "plain narration",
        "\xE3\x83\x8A\xE3\x83\xAC\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3", // ナレーション
    };
    for (size_t i = 0; i < std::size(lines); ++i)
    {
        // A click while the line is typed only completes it: click until the next line shows.
        std::string got = WaitForClipboard(lines[i], i == 0 ? 100 : 10);
        // The first line needs no click, only a longer wait for the program to come up. Later
        // lines get up to ten clicks, and the loop ends as soon as the line matches, so no click
        // runs past it.
        for (int click = 0; i > 0 && click < 10 && got != lines[i]; ++click)
        {
            session->Run("xdotool mousemove --window " + session->Window() + " 400 300 click 1");
            got = WaitForClipboard(lines[i], 10);
        }
        EXPECT_EQ(got, lines[i]) << "line " << i + 1;
    }
    EXPECT_TRUE(session->ProgramRunning());
}

TEST_F(ReadingAidsE2E, WithTheBitClearTheClipboardIsLeftAlone)
{
    // No options are stored here, so the program runs without the clipboard bit.
    session->Loose("script/start.txt", "Kei:hello\r\n.wait -1\r\n");
    ASSERT_TRUE(session->Start()) << session->Stderr();
    session->Run("xdotool mousemove --window " + session->Window() + " 400 300");
    cXSession::Sleep(500);
    // On a fresh display nobody owns the clipboard: xclip prints only an error, which is
    // discarded, and the result is empty.
    EXPECT_EQ(session->Run("xclip -o -selection clipboard 2>/dev/null"), "");
}

TEST_F(ReadingAidsE2E, SelfVoicingReadsTheLinesToTheSpeechService)
{
    StoreOptions(kOptionSelfVoicing);
    session->Loose("script/start.txt",
                   "Kei:\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\nsecond\r\n.wait -1\r\n");
    cSpeechStandIn service(session->Temp() / "speechd.sock");
    ASSERT_TRUE(service.Listening());
    // The program inherits the variable when it starts. It is removed before the assertion, so a
    // failed start does not leave it set for later tests.
    setenv("SPEECHD_ADDRESS", service.Address().c_str(), 1);
    const bool started = session->Start();
    unsetenv("SPEECHD_ADDRESS");
    ASSERT_TRUE(started) << session->Stderr();
    const std::string first =
        "Kei\xE3\x80\x8C\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x8D";
    // Waits up to about five seconds for `count` utterances and returns whatever has arrived. For
    // the first line it must not click, as that could advance the text; for later ones it clicks
    // every tenth round, about twice a second.
    auto spoken = [&](size_t count)
    {
        for (int i = 0; i < 100 && service.Spoken().size() < count; ++i)
        {
            if (count > 1 && i % 10 == 0)
                session->Run("xdotool mousemove --window " + session->Window() + " 400 300 click 1");
            cXSession::Sleep(50);
        }
        return service.Spoken();
    };
    std::vector<std::string> heard = spoken(1);
    ASSERT_FALSE(heard.empty()) << "nothing reached the speech service";
    EXPECT_EQ(heard[0], first);
    heard = spoken(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], "second");
    EXPECT_GE(service.Count("CANCEL"), 1u) << "advancing did not cancel the first line";
}

TEST_F(ReadingAidsE2E, WithoutASpeechServiceTheGamePlaysOnAndSaysSoOnce)
{
    StoreOptions(kOptionSelfVoicing);
    session->Loose("script/start.txt", "one\r\ntwo\r\nthree\r\n.wait -1\r\n");
    // Nothing listens on this path, so the program finds no service even if the machine has one
    // running.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + (session->Temp() / "nobody.sock")).c_str(), 1);
    const bool started = session->Start();
    unsetenv("SPEECHD_ADDRESS");
    ASSERT_TRUE(started) << session->Stderr();
    // A click during typing may only complete the line, so three lines can take six clicks; eight
    // cover them.
    for (int i = 0; i < 8; ++i)
    {
        session->Run("xdotool mousemove --window " + session->Window() + " 400 300 click 1");
        cXSession::Sleep(150);
    }
    EXPECT_TRUE(session->ProgramRunning());
    session->Run("xdotool windowclose " + session->Window());
    // The log is read after the program has had up to five seconds to exit, so that late messages
    // are in it.
    for (int i = 0; i < 100 && session->ProgramRunning(); ++i)
        cXSession::Sleep(50);
    const std::string log = session->Log();
    const size_t at = log.find("self-voicing: no speech service");
    EXPECT_NE(at, std::string::npos) << log;
    // The search resumes one character after the first match and looks for the shorter text, so
    // any further mention of self-voicing fails, not just the same sentence again.
    EXPECT_EQ(log.find("self-voicing", at + 1), std::string::npos) << log;
}
