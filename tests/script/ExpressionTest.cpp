/*
 * Feeds expression texts to the evaluator and checks both the number returned and whether a
 * failure was logged. The two are separate: a text that fails still returns a value. Variables are
 * defined once per test, given values by name, and read by the evaluator through the shared
 * tables, while the log file is emptied before each row of a table.
 */
#include "script/Expression.h"

#include "ScriptFixture.h"

#include <climits>

namespace
{

struct sExprCase
{
    std::string text;
    int32_t value;
    bool fails; // logs the failure entry
};

class cExpression : public cScriptFixture
{
  protected:
    void SetUp() override
    {
        cScriptFixture::SetUp();
        ASSERT_TRUE(Define("F1=F1\rF2=F2\rL3=L3\rG4=G4\r"));
    }
    void Set(const char* name, int32_t value)
    {
        // Looks through the three tables for the name; a name that was not defined in SetUp
        // changes nothing.
        for (sVariableTable* t : {&gVariables.locals, &gVariables.globals, &gVariables.fileFlags})
            for (int i = 0; i < kVariableSlots; ++i)
                if (t->names[i] == name) t->values[i] = value;
    }
    void Check(const std::vector<sExprCase>& cases)
    {
        for (const sExprCase& c : cases)
        {
            // Emptied first, so that an entry from an earlier row cannot count for this one.
            temp.Write("debug.txt", "");
            EXPECT_EQ(EvaluateExpression(c.text.c_str()), c.value) << c.text;
            EXPECT_EQ(Log().find(ExpressionFailed(c.text)) != std::string::npos, c.fails) << c.text << "\n"
                                                                                          << Log();
        }
    }
};

} // namespace

TEST_F(cExpression, EvaluatesLeftToRightWithoutPrecedence)
{
    // 1+2*3 is (1+2)*3 = 9. "&" gives 1 or 0, not the common bits, so 2&3 is 1. A bracket left
    // open or an operator at the end is no failure.
    Check({
        {"", 0, false},
        {"1+2*3", 9, false},
        {"2*(1+2)", 6, false},
        {" 3 *\t4 ", 12, false},
        {"7/2", 3, false},
        {"0-7/2", -3, false},
        {"12abc", 12, false},
        {"2&3", 1, false},
        {"2&0", 0, false},
        {"(1+2", 3, false},
        {"((((1", 1, false},
        {"1+", 1, false},
        {"(", 0, false},
    });
}

TEST_F(cExpression, NegationAndVariables)
{
    Set("F1", 0);
    Set("F2", 5);
    Set("L3", 3);
    Set("G4", -2);
    // Any value but zero is true: L3-4 is -1, so its negation is 0.
    Check({
        {"!F1&F2", 1, false},
        {"!F2&F2", 0, false},
        {"!(L3-3)", 1, false},
        {"!(L3-4)", 0, false},
        {"L3*G4", -6, false},
        {"G4/L3", 0, false},
    });
}

TEST_F(cExpression, FailuresReturnTheOutermostValueSoFar)
{
    // In 1+(2/0) the failure lies inside the bracket, so the 1 held outside it is returned.
    Check({
        {"5/0", 5, true},
        {"1+(2/0)", 1, true},
        {"1+2)", 3, true},
        {"(1)+2))", 3, true},
        {"!!F1", 0, true},
        {"1+!", 1, true},
        {"-5", 0, true}, // "-" is no sign
        {"1 2", 1, true},
        {"()", 0, true},
        {"4*&2", 4, true},
    });
}

TEST_F(cExpression, ArithmeticWrapsWithoutOverflow)
{
    // 4294967297 is 2^32 + 1 and wraps to 1.
    Check({
        {"2147483647+1", INT_MIN, false},
        {"(0-2147483647-1)/(0-1)", INT_MIN, false},
        {"(0-2147483647-1)*(0-1)", INT_MIN, false},
        {"4294967297", 1, false},
        {"99999999999999999999999", static_cast<int32_t>(4135583743u), false}, // leading digits, mod 2^32
    });
}

TEST_F(cExpression, UnknownNamesAreZeroAndLogged)
{
    EXPECT_EQ(EvaluateExpression("3+Nobody"), 3);
    EXPECT_NE(Log().find(UndefinedRead("Nobody")), std::string::npos);
    // "=" is an ordinary byte of a word: this is one name, not a comparison.
    EXPECT_EQ(EvaluateExpression("F1=1"), 0);
    EXPECT_NE(Log().find(UndefinedRead("F1=1")), std::string::npos);
    // Names match exactly: letter case counts.
    EXPECT_EQ(EvaluateExpression("f1"), 0);
    EXPECT_NE(Log().find(UndefinedRead("f1")), std::string::npos);
}

TEST_F(cExpression, OverLongInputFailsSafely)
{
    const std::string longWord(100, 'x');
    const std::string word99(99, '7');
    const std::string deep = std::string(300, '(') + "1";
    const std::string closes = "1" + std::string(500, ')');
    // A word of 99 characters passes and one of 100 fails; 150 open brackets pass and 300 fail.
    // The row for word99 tests only that no failure is logged.
    Check({
        {longWord, 0, true},
        {"2+" + longWord, 2, true},
        {word99, static_cast<int32_t>(EvaluateExpression(word99.c_str())), false},
        {deep, 0, true},
        {std::string(150, '(') + "4", 4, false},
        {closes, 1, true},
    });
}
