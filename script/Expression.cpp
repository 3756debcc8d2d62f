#include "script/Expression.h"

#include "res/Log.h"
#include "script/Variables.h"

#include <climits>
#include <cstring>

// Tokens: numbers, variable names, ( ) & + - * / and a leading ! on an operand. There is no
// precedence: 1+2*3 is 9. "&" is a logical and; equality is written as !(a-b).
namespace
{

// A word is at most this many bytes; a longer one makes the expression fail rather than
// silently naming a different, cut-off variable.
constexpr size_t kMaxWord = 99;
// Nesting of parentheses beyond this fails, so no input can exhaust the stack.
constexpr int kMaxNesting = 200;

enum class eToken
{
    End,
    Open,
    Close,
    And,
    Add,
    Sub,
    Mul,
    Div,
    Not,
    Word,
};

struct sEvaluation
{
    const char* p;
    int openParens;
    const char* wordStart;
    size_t wordLength;
};

bool IsWordByte(char c)
{
    return c != '\0' && !strchr(" \t()&+-!/*", c);
}

eToken NextToken(sEvaluation& ev)
{
    while (*ev.p == ' ' || *ev.p == '\t')
        ++ev.p;
    switch (*ev.p)
    {
    case '\0':
        return eToken::End;
    case '(':
        ++ev.p;
        return eToken::Open;
    case ')':
        ++ev.p;
        return eToken::Close;
    case '&':
        ++ev.p;
        return eToken::And;
    case '+':
        ++ev.p;
        return eToken::Add;
    case '-':
        ++ev.p;
        return eToken::Sub;
    case '*':
        ++ev.p;
        return eToken::Mul;
    case '/':
        ++ev.p;
        return eToken::Div;
    case '!':
        ++ev.p;
        return eToken::Not;
    default:
        break;
    }
    ev.wordStart = ev.p;
    while (IsWordByte(*ev.p))
        ++ev.p;
    ev.wordLength = static_cast<size_t>(ev.p - ev.wordStart);
    return eToken::Word;
}

bool WordValue(const sEvaluation& ev, int32_t& value)
{
    if (ev.wordLength > kMaxWord) return false;
    const char* w = ev.wordStart;
    if (*w >= '0' && *w <= '9')
    {
        // Leading digits only ("12abc" is 12); arithmetic wraps like every other operation.
        uint32_t n = 0;
        for (size_t i = 0; i < ev.wordLength && w[i] >= '0' && w[i] <= '9'; ++i)
            n = n * 10u + static_cast<uint32_t>(w[i] - '0');
        value = static_cast<int32_t>(n);
        return true;
    }
    char name[kMaxWord + 1];
    memcpy(name, w, ev.wordLength);
    name[ev.wordLength] = '\0';
    value = GetVariable(name);
    return true;
}

bool Apply(int32_t& acc, eToken op, int32_t value)
{
    const uint32_t a = static_cast<uint32_t>(acc);
    const uint32_t b = static_cast<uint32_t>(value);
    switch (op)
    {
    case eToken::Add:
        acc = static_cast<int32_t>(a + b);
        return true;
    case eToken::Sub:
        acc = static_cast<int32_t>(a - b);
        return true;
    case eToken::Mul:
        acc = static_cast<int32_t>(a * b);
        return true;
    case eToken::Div:
        if (value == 0) return false;
        // The one quotient that does not fit wraps to itself, as two's complement would.
        if (acc == INT32_MIN && value == -1) return true;
        acc /= value;
        return true;
    case eToken::And:
        acc = (acc != 0 && value != 0) ? 1 : 0;
        return true;
    default:
        return false;
    }
}

// Evaluates one level: the whole text or the inside of a parenthesis. acc holds the level's
// value as it stood when the function returns, also on failure.
bool EvaluateGroup(sEvaluation& ev, int32_t& acc, int nesting)
{
    acc = 0;
    eToken pending = eToken::Add;
    for (;;)
    {
        eToken tok = NextToken(ev);
        if (tok == eToken::End) return true;
        bool negate = false;
        if (tok == eToken::Not)
        {
            negate = true;
            tok = NextToken(ev);
        }

        int32_t value = 0;
        if (tok == eToken::Word)
        {
            if (!WordValue(ev, value)) return false;
        }
        else if (tok == eToken::Open)
        {
            if (nesting >= kMaxNesting) return false;
            ++ev.openParens;
            if (!EvaluateGroup(ev, value, nesting + 1)) return false;
        }
        else
            return false;

        if (negate) value = value == 0 ? 1 : 0;
        if (!Apply(acc, pending, value)) return false;

        tok = NextToken(ev);
        switch (tok)
        {
        case eToken::End:
            return true;
        case eToken::Close:
            if (ev.openParens <= 0) return false;
            --ev.openParens;
            return true;
        case eToken::And:
        case eToken::Add:
        case eToken::Sub:
        case eToken::Mul:
        case eToken::Div:
            pending = tok;
            break;
        default:
            return false;
        }
    }
}

} // namespace

int32_t EvaluateExpression(const char* text)
{
    if (!text) return 0;
    sEvaluation ev{text, 0, text, 0};
    int32_t acc = 0;
    if (!EvaluateGroup(ev, acc, 0))
        LogMessage("\x8Cv\x8EZ\x8E\xAE\x81w%s\x81x\x82\xCC\x94\xBB\x92\xE8\x82\xC9\x8E\xB8\x94s",
                   text); // 計算式『%s』の判定に失敗
    return acc;
}
