// Speech through speech-dispatcher, against a stand-in service on a Unix socket.
#include "platform/Speech.h"

#include "support/SpeechStandIn.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

class SpeechService : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        mPlatform::CloseSpeech();
        unsetenv("SPEECHD_ADDRESS");
    }
    // Points the library at the socket; set while no speaking thread runs.
    void UseAddress(const std::string& address) { setenv("SPEECHD_ADDRESS", address.c_str(), 1); }

    // Waits (at most a few seconds) until the speech is over; false when it is not by then.
    static bool EndsSoon()
    {
        for (int n = 0; n < 500 && mPlatform::SpeechInProgress(); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !mPlatform::SpeechInProgress();
    }

    static ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
    {
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : it - lines.begin();
    }

    cTempDir dir;
};

} // namespace

TEST_F(SpeechService, TextsGoOutInJapaneseAtTheirRateAndCancelSilencesThem)
{
    cSpeechStandIn service(dir / "speechd.sock");
    ASSERT_TRUE(service.Listening());
    UseAddress(service.Address());
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unused);

    mPlatform::Speak("\xE3\x81\x82\xE3\x81\x84", "ja", 20); // あい
    mPlatform::Speak("second", "ja", 20);
    mPlatform::Speak("faster", "ja", 250); // limited to 100
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    mPlatform::CancelSpeech();
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Ready) << mPlatform::SpeechError();

    const std::vector<std::string> lines = service.Record();
    EXPECT_EQ(service.Spoken(), (std::vector<std::string>{"\xE3\x81\x82\xE3\x81\x84", "second", "faster"}));
    const ptrdiff_t language = IndexOf(lines, "SET SELF LANGUAGE ja");
    const ptrdiff_t rate = IndexOf(lines, "SET SELF RATE 20");
    const ptrdiff_t first = IndexOf(lines, "SAY \xE3\x81\x82\xE3\x81\x84");
    ASSERT_GE(language, 0);
    ASSERT_GE(rate, 0);
    EXPECT_LT(language, first);
    EXPECT_LT(rate, first);
    // The settings go out once, and again only when they change.
    EXPECT_EQ(service.Count("SET SELF LANGUAGE"), 1u);
    EXPECT_LT(IndexOf(lines, "SAY second"), IndexOf(lines, "SET SELF RATE 100"));
    EXPECT_EQ(lines.back(), "CANCEL SELF");
    EXPECT_EQ(service.Count("CANCEL"), 1u);
}

TEST_F(SpeechService, NothingSaidMeansNothingCancelledAndNoConnection)
{
    cSpeechStandIn service(dir / "speechd.sock");
    UseAddress(service.Address());
    mPlatform::CancelSpeech();
    EXPECT_TRUE(mPlatform::FlushSpeech(1000));
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unused);
    EXPECT_TRUE(service.Record().empty());
}

TEST_F(SpeechService, WithoutAServiceEverythingIsDroppedQuietly)
{
    UseAddress("unix_socket:" + (dir / "nobody-listens.sock"));
    mPlatform::Speak("one", "ja", 0);
    mPlatform::Speak("two", "ja", 0);
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unavailable);
    EXPECT_FALSE(mPlatform::SpeechError().empty());
    // Later calls return at once and change nothing.
    mPlatform::Speak("three", "ja", 0);
    mPlatform::CancelSpeech();
    EXPECT_TRUE(mPlatform::FlushSpeech(1000));
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unavailable);
}

TEST_F(SpeechService, AServiceThatHangsUpEndsSpeechForTheRun)
{
    {
        cSpeechStandIn service(dir / "speechd.sock");
        UseAddress(service.Address());
        mPlatform::Speak("before", "ja", 0);
        ASSERT_TRUE(mPlatform::FlushSpeech(5000));
        EXPECT_EQ(service.Spoken(), std::vector<std::string>{"before"});
        EXPECT_TRUE(mPlatform::SpeechInProgress()); // no end notice came
    }
    // The service is gone: the next text fails on the closed socket without a signal, and
    // nothing counts as being spoken any longer.
    mPlatform::Speak("after", "ja", 0);
    mPlatform::Speak("again", "ja", 0);
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    EXPECT_EQ(mPlatform::SpeechState(), mPlatform::eSpeechState::Unavailable);
    EXPECT_FALSE(mPlatform::SpeechInProgress());
}

TEST_F(SpeechService, SpeechLastsUntilTheServiceSaysTheLastTextEnded)
{
    cSpeechStandIn service(dir / "speechd.sock");
    UseAddress(service.Address());
    EXPECT_FALSE(mPlatform::SpeechInProgress());

    // In progress from the call on, before the thread has reached the service.
    mPlatform::Speak("one", "ja", 0);
    EXPECT_TRUE(mPlatform::SpeechInProgress());
    mPlatform::Speak("two", "ja", 0);
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    EXPECT_TRUE(mPlatform::SpeechInProgress());
    const std::vector<std::string> lines = service.Record();
    const auto asked = [&](const std::string& line)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l)
                           {
                               return l.size() == line.size() &&
                                      std::equal(
                                          l.begin(), l.end(), line.begin(),
                                          [](char a, char b)
                                          { return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b)); });
                           });
    };
    EXPECT_TRUE(asked("SET SELF NOTIFICATION END ON"));
    EXPECT_TRUE(asked("SET SELF NOTIFICATION CANCEL ON"));
    // The service ends the text it speaks, "two": the last one said is over.
    service.EndSpeaking();
    EXPECT_TRUE(EndsSoon());
    EXPECT_EQ(service.EndsSent(), 1);

    // A cancel ends it at once, before the service answers.
    mPlatform::Speak("three", "ja", 0);
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    mPlatform::CancelSpeech();
    EXPECT_FALSE(mPlatform::SpeechInProgress());
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    // The cancel notice of "three" (number 3) does not end "four", said after it.
    mPlatform::Speak("four", "ja", 0);
    ASSERT_TRUE(mPlatform::FlushSpeech(5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(mPlatform::SpeechInProgress());
    service.EndSpeaking();
    EXPECT_TRUE(EndsSoon());
}
