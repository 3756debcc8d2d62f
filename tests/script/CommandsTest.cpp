/*
 * Runs commands by name through the dispatcher, directly or from a small scenario, and reads the
 * results back from the shared words, script state and variables.
 */
#include "script/Commands.h"

#include "ScriptFixture.h"

using cCommands = cScriptFixture;

// Only handlers without side effects run here; the others open screens, movies or files.
TEST_F(cCommands, NamesMatchExactly)
{
    for (const char* name : {"water", "reset", "chapter", "mode"})
        EXPECT_TRUE(DispatchCommand(name, "")) << name;
    for (const char* name : {"IMG", "Wait", "WATER", "imgx", "im", "", "select", "water "})
        EXPECT_FALSE(DispatchCommand(name, "")) << name;
}

TEST_F(cCommands, ArgumentsAreSplitIntoTheSharedWords)
{
    EXPECT_TRUE(DispatchCommand("water", "1  a#2\t10"));
    EXPECT_EQ(gParams.words, (std::vector<std::string>{"1", "a#2", "10"}));
    // The words are split before the name is looked up, so even an unknown command replaces them.
    EXPECT_FALSE(DispatchCommand("nosuch", "x"));
    EXPECT_EQ(gParams.words, (std::vector<std::string>{"x"}));
}

TEST_F(cCommands, ChapterAndResetAndMode)
{
    ASSERT_TRUE(Define("L0=a\r"));
    gVariables.locals.values[0] = 4;
    const std::string longTitle(150, 't');
    Script("start.txt",
           {".chapter " + longTitle + " second third", ".reset", ".mode NOVEL", "x", ".mode bogus"});
    EXPECT_TRUE(RunScenario());
    // The 150 letter title is cut to 99, and "third" is dropped.
    EXPECT_EQ(std::string(gScript.chapterTitle), std::string(99, 't'));
    EXPECT_STREQ(gScript.chapterSubtitle, "second");
    EXPECT_EQ(gVariables.locals.values[0], 0);
    // ".mode bogus" ran last and left NOVEL in place.
    EXPECT_EQ(GetWindowMode(), kWindowNovel);
}
