#include "script/Commands.h"

#include "ScriptFixture.h"

using cCommands = cScriptFixture;

TEST_F(cCommands, NamesMatchExactly)
{
    const char* const known[] = {"wait",  "reset", "chapter", "img",   "fade",  "fadeout", "bgm",
                                 "env",   "se",    "voice",   "flash", "shake", "wipe",    "filter",
                                 "water", "files", "config",  "movie", "exec",  "custom",  "mode"};
    for (const char* name : known)
        EXPECT_TRUE(DispatchCommand(name, "")) << name;
    for (const char* name : {"IMG", "Wait", "imgx", "im", "", "select"})
        EXPECT_FALSE(DispatchCommand(name, "")) << name;
}

TEST_F(cCommands, ArgumentsAreSplitIntoTheSharedWords)
{
    EXPECT_TRUE(DispatchCommand("img", "1  a#2\t10"));
    EXPECT_EQ(gParams.words, (std::vector<std::string>{"1", "a#2", "10"}));
    EXPECT_FALSE(DispatchCommand("nosuch", "x"));
    EXPECT_EQ(gParams.words, (std::vector<std::string>{"x"}));
}

TEST_F(cCommands, ChapterAndResetAndMode)
{
    ASSERT_TRUE(Define("L0=a\r"));
    gVariables.locals.values[0] = 4;
    const std::string longTitle(150, 't');
    Script("start.txt", {".chapter " + longTitle + " second third", ".reset", ".mode NOVEL", "x", ".mode bogus"});
    EXPECT_TRUE(RunScenario());
    EXPECT_EQ(std::string(gScript.chapterTitle), std::string(99, 't'));
    EXPECT_STREQ(gScript.chapterSubtitle, "second");
    EXPECT_EQ(gVariables.locals.values[0], 0);
    EXPECT_EQ(GetWindowMode(), kWindowNovel);
}
