// Byte helpers shared by every subsystem.
#include "res/Bytes.h"

#include <gtest/gtest.h>

TEST(TerminalText, ControlBytesAreShownAsHexAndEverythingElseStays)
{
    struct sCase
    {
        std::string in, out;
    };
    const sCase cases[] = {
        {"plain\tname.png", "plain\tname.png"},
        {"\x1b[2Jcleared", "\\x1B[2Jcleared"},
        {"a\rb\nc", "a\\x0Db\\x0Ac"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7F"},
        {"\x1f\x20", "\\x1F "},
        // Shift-JIS and UTF-8 bytes above 0x7F are text, not controls.
        {"\x82\xA0\xE3\x81\x82", "\x82\xA0\xE3\x81\x82"},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(EscapeControlBytes(c.in), c.out);
}
