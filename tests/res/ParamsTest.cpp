/*
 * Checks how cParams splits a text into words at blanks and how it answers for words that are not
 * there. One object is parsed into again and again, so each Parse must also drop the words of the
 * text before.
 */
#include "res/Params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct sSplitCase
{
    const char* text;
    std::vector<std::string> words;
};

TEST(Params, SplitsAtRunsOfBlanksKeepingOneFinalEmptyWord)
{
    const sSplitCase cases[] = {
        {"", {}},
        {"img", {"img"}},
        {"1 a#2 10", {"1", "a#2", "10"}},
        {"  a \t\t b", {"a", "b"}},
        {"a ", {"a"}},                                   // one trailing blank is consumed with the word
        {"a  ", {"a", ""}},                              // two leave a final empty word
        {"   ", {""}},                                   // blanks only
        {"\x82\xA0 \x82\xA2", {"\x82\xA0", "\x82\xA2"}}, // double-byte words
    };
    cParams params;
    for (const sSplitCase& c : cases)
    {
        // For "a" and two blanks, the word takes the first blank with it, and the blank left over
        // yields the final empty word.
        params.Parse(c.text);
        EXPECT_EQ(params.words, c.words) << "text \"" << c.text << "\"";
        EXPECT_EQ(params.Count(), static_cast<int>(c.words.size()));
    }
    params.Parse(nullptr);
    EXPECT_EQ(params.Count(), 0);
}

TEST(Params, MissingWordsReadAsEmpty)
{
    cParams params;
    params.Parse("x y");
    EXPECT_STREQ(params.Item(0), "x");
    EXPECT_STREQ(params.Item(1), "y");
    EXPECT_STREQ(params.Item(2), "");
    EXPECT_STREQ(params.Item(-1), "");
    params.Parse("z");
    // The earlier text had "y" at this index; it must not show through.
    EXPECT_STREQ(params.Item(1), "");
}
