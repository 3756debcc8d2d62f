// Every example game of the makers' manual (docs/making-games.md) lints clean and plays
// headless to the transcript the manual shows. An example is a fenced block of the kind
// "game": files each opened by a line "--- path"; it starts from the game "--new" writes.
#include "support/HeadlessRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#if defined(KESTRUNE_BIN) && defined(KESTRUNE_SOURCE_DIR)
namespace
{

struct sExample
{
    int line = 0; // of its opening fence in the manual
    std::map<std::string, std::string> files;
};

std::vector<sExample> Examples(const std::string& manual)
{
    std::vector<sExample> examples;
    std::istringstream in(manual);
    std::string text;
    bool inside = false;
    std::string* file = nullptr;
    for (int number = 1; std::getline(in, text); ++number)
    {
        if (!inside)
        {
            if (text == "```game")
            {
                inside = true;
                examples.push_back({number, {}});
                file = nullptr;
            }
            continue;
        }
        if (text == "```")
        {
            inside = false;
            continue;
        }
        if (text.rfind("--- ", 0) == 0)
        {
            file = &examples.back().files[text.substr(4)];
            continue;
        }
        if (file) *file += text + "\n";
    }
    return examples;
}

} // namespace

TEST(MakersManual, EveryExampleGameLintsCleanAndPlaysToItsTranscript)
{
    const std::string manual = mHeadlessRun::ReadFile(KESTRUNE_SOURCE_DIR "/docs/making-games.md");
    const std::vector<sExample> examples = Examples(manual);
    ASSERT_GE(examples.size(), 4u);
    cTempDir temp;
    for (const sExample& example : examples)
    {
        const std::string name = "example-" + std::to_string(example.line);
        SCOPED_TRACE("the example at docs/making-games.md:" + std::to_string(example.line));
        ASSERT_EQ(mHeadlessRun::Run("--new '" + temp / name + "'", temp.Path(), name + "-new"), 0);
        ASSERT_TRUE(example.files.count("play.events") && example.files.count("transcript.txt"));
        for (const auto& [path, text] : example.files)
            if (path != "play.events" && path != "transcript.txt")
                temp.Write(name + "/data/" + path, "\xEF\xBB\xBF" + text); // as --new writes them

        EXPECT_EQ(mHeadlessRun::Lint(temp / name, temp / "work", name + "-lint"), 0);
        EXPECT_EQ(temp.Read("work/" + name + "-lint.out"), "");
        ASSERT_EQ(mHeadlessRun::Play(temp / name, example.files.at("play.events"), temp / "work", name), 0)
            << temp.Read("work/" + name + ".err");
        EXPECT_EQ(temp.Read("work/" + name + "/transcript.txt"), example.files.at("transcript.txt"));
        // No line failed and every variable and expression held; a sound the example does
        // not ship (the quiz's music) may still be logged as missing.
        const std::string log = temp.Read("work/" + name + "/debug.txt");
        for (const char* fault :
             {"\x83G\x83\x89\x81[\x81i", "\x95\xCF\x90\x94", "\x8Cv\x8EZ\x8E\xAE"}) // エラー（ 変数 計算式
            EXPECT_EQ(log.find(fault), std::string::npos) << log;
    }
}
#endif
