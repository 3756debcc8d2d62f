// A game written in UTF-8 (with the byte-order mark) plays exactly as its Shift-JIS twin,
// whatever its line ends.
#include "support/HeadlessRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#if defined(KESTRUNE_BIN) && defined(KESTRUNE_BUILD_DIR)
namespace
{

// UTF-8 source of the twin games, LF line ends.
const char* const kStart = ".img 0 bg_sky\n"
                           "Aoi:こんにちは、ここは「空」です。\n"
                           "?seen = seen + 1\n"
                           ".IF(seen)\n"
                           "二行目、ＵＴＦ－８から読みました。\n"
                           "..\n"
                           "三行目。\n";
const char* const kFlags = "L0=seen\n";
const char* const kInfo = "Title=双子\nVendor=Kestrune\nVersion=1\nDate=2027/01/04\n";

// Expects LF line ends only: "a\nb" becomes "a\r\nb", while text already in CR LF would get a
// second CR.
std::string Crlf(const std::string& lf)
{
    std::string out;
    for (char c : lf)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Writes the game into folder/data: Shift-JIS with CR LF, or UTF-8 with the mark and the
// given line ends.
void WriteGame(const cTempDir& temp, const std::string& folder, bool utf8, bool crlf)
{
    // Each call overwrites conv.in and conv.out, so the result is read back before the next text
    // is converted.
    const auto text = [&](const char* source)
    {
        const std::string lines = crlf ? Crlf(source) : std::string(source);
        if (utf8) return "\xEF\xBB\xBF" + lines;
        // The Shift-JIS twin is made by the system's own converter.
        temp.Write("conv.in", lines);
        const std::string cmd =
            "iconv -f UTF-8 -t CP932 '" + temp.Path() + "conv.in' > '" + temp.Path() + "conv.out'";
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // lambda that returns a string.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return temp.Read("conv.out");
    };
    temp.Write(folder + "/data/script/start.txt", text(kStart));
    temp.Write(folder + "/data/flags.txt", text(kFlags));
    temp.Write(folder + "/data/info.txt", text(kInfo));
    // The picture is copied from the built demo, so that must exist first; all twins get the same
    // bytes, leaving text as their only difference.
    temp.Write(folder + "/data/img/bg_sky.png",
               mHeadlessRun::ReadFile(KESTRUNE_BUILD_DIR "/demo-work/img/bg_sky.png"));
}

// Each shot comes before the next click, and 1500 ms after the previous one (1500 to 3000, 3500 to
// 5000), so the new line has time to appear.
const char* const kEvents = "800 shot one.png\n"
                            "1500 click\n"
                            "3000 shot two.png\n"
                            "3500 click\n"
                            "5000 shot three.png\n"
                            "5500 quit\n";

} // namespace

TEST(GameTextRun, Utf8TwinPlaysToTheSameFramesWithEitherLineEnd)
{
    cTempDir temp;
    // The Shift-JIS game is the reference that both UTF-8 games are compared with below.
    WriteGame(temp, "sjis", false, true);
    WriteGame(temp, "utf8lf", true, false);
    WriteGame(temp, "utf8crlf", true, true);
    // A failed run stops the test here, since comparing its output would say nothing about the
    // encoding.
    for (const char* game : {"sjis", "utf8lf", "utf8crlf"})
        ASSERT_EQ(mHeadlessRun::Play(temp / game, kEvents, temp / "work", game), 0)
            << temp.Read("work/" + std::string(game) + ".err");

    const std::string transcript = temp.Read("work/sjis/transcript.txt");
    // The second line depends on seen, which the script has just raised from 0 to 1, so finding it
    // also shows that the condition worked.
    EXPECT_NE(
        transcript.find("Aoi:こんにちは、ここは「空」です。\n二行目、ＵＴＦ－８から読みました。\n三行目。"),
        std::string::npos)
        << transcript;
    for (const char* game : {"utf8lf", "utf8crlf"})
    {
        SCOPED_TRACE(game);
        for (const char* file : {"one.png", "two.png", "three.png", "transcript.txt"})
            EXPECT_EQ(temp.Read(std::string("work/sjis/") + file),
                      temp.Read(std::string("work/") + game + "/" + file))
                << file;
        // The logs must match too, so a message given for only one twin is caught even when the
        // frames agree.
        EXPECT_EQ(temp.Read(std::string("work/") + game + "/debug.txt"), temp.Read("work/sjis/debug.txt"));
    }
}
#endif
