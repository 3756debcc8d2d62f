#include "script/Statements.h"

#include "app/SystemHooks.h"
#include "app/Window.h"

#include "res/Bytes.h"
#include "res/Params.h"
#include "script/Commands.h"
#include "script/Expression.h"
#include "script/ReadLines.h"
#include "script/Script.h"
#include "spots/Map.h"
#include "text/Backlog.h"
#include "text/Choice.h"
#include "text/MsgWindow.h"

#include <cstring>
#include <string>

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    const size_t n = strlen(prefix);
    return strnlen(text, n) == n && EqualsNoCase(text, prefix, n);
}

bool IsNoCase(const char* text, const char* word)
{
    return strlen(text) == strlen(word) && StartsWithNoCase(text, word);
}

bool PageBreak(cScript& context)
{
    context.resumeLine = context.line;
    mLogBox::MarkPageStart();
    SaveReadLines();
    ClearText();
    // In the modes that gather a page of lines the page break starts the page (the other modes
    // start one at every text line).
    if (!IsPageStart() && gSystemHooks.pageStarted) gSystemHooks.pageStarted();
    return true;
}

bool StatementIf(cScript& context, const char* arguments)
{
    if (EvaluateExpression(arguments) != 0) return true;
    if (!SkipStatement(context)) return false;
    const char* next = ScriptLine(context, context.line);
    if (!next) return false;
    // Only the exact line ".ELSE" marks the else-part; it is stepped over so that part runs.
    if (IsNoCase(next, ".ELSE")) ++context.line;
    return true;
}

bool StatementGoto(cScript& context, const char* label)
{
    if (*label == '#') ++label;
    // The first label line of that name, from the index the file was given when it loaded.
    const int32_t i = context.lines.FindMarkedLine(label);
    if (i < 0) return false;
    context.line = i + 1;
    context.resumeLine = i + 1;
    return true;
}

bool IsCaseLine(const char* line)
{
    return StartsWithNoCase(line, ".CASE");
}

// A condition word: empty counts as true.
bool ConditionHolds(const char* word)
{
    return word[0] == '\0' || EvaluateExpression(word) != 0;
}

// One item line. A list item is "text [condition]"; a map option is "icon place [visible
// [available]]". Hidden items are not handed on, but keep their number.
void AddSelectItem(int32_t itemNumber, const char* line)
{
    cParams words;
    words.Parse(line);
    if (IsMapChoice())
    {
        if (!ConditionHolds(words.Item(2))) return;
        const bool available = ConditionHolds(words.Item(3));
        mSpots::AddMapOption(itemNumber, words.Item(0), words.Item(1), available);
        return;
    }
    if (!ConditionHolds(words.Item(1))) return;
    AddChoiceItem(itemNumber, words.Item(0));
}

bool StatementSelect(cScript& context, const char* arguments)
{
    if (GetWindowMode() != kWindowSystem) SetWindowMode(kWindowAdv);
    cParams words;
    words.Parse(arguments);
    BeginChoice(words.Item(0));

    // Items are numbered by their position among the item lines, so a CASE number never
    // depends on which items a condition hides.
    int32_t itemNumber = 0;
    while (FetchScriptLine(context, context.line, context.lookahead))
    {
        if (IsCaseLine(context.lookahead))
        {
            context.selectValue = WaitChoice();
            if (context.selectValue != 0 && gSystemHooks.choiceMade) gSystemHooks.choiceMade();
            context.selectPending = true;
            return true;
        }
        ++context.line;
        if (context.lookahead[0] != '\0' && context.lookahead[0] != ';')
            AddSelectItem(++itemNumber, context.lookahead);
    }
    CancelChoice();
    return false;
}

bool CaseMatches(const cScript& context, const char* arguments)
{
    const char* p = arguments;
    for (;;)
    {
        while (IsBlank(*p))
            ++p;
        if (*p < '0' || *p > '9') return false;
        uint32_t n = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            n = n * 10u + static_cast<uint32_t>(*p - '0');
        if (static_cast<int32_t>(n) == context.selectValue) return true;
        while (*p && !IsBlank(*p))
            ++p;
    }
}

bool StatementCase(cScript& context, const char* arguments)
{
    if (context.selectPending && CaseMatches(context, arguments))
    {
        context.selectPending = false;
        return true;
    }
    // Skip the body up to the next CASE or the ENDSEL; blocks are skipped whole, so a
    // nested SELECT inside brackets cannot stop the skip early.
    while (const char* line = ScriptLine(context, context.line))
    {
        if (line[0] == '{')
        {
            if (!SkipStatement(context)) return false;
            continue;
        }
        if (IsCaseLine(line) || IsNoCase(line, ".ENDSEL")) return true;
        ++context.line;
    }
    return false;
}

} // namespace

bool SkipStatement(cScript& context)
{
    int depth = 0;
    for (;;)
    {
        const int32_t n = context.line;
        const char* line = ScriptLine(context, n);
        if (!line) return false;
        context.line = n + 1;
        if (line[0] == '{')
            ++depth;
        else if (line[0] == '}')
            --depth;
        if (depth <= 0) return true;
    }
}

bool ExecuteStatement(cScript& context, char* text)
{
    // One dot or two: ".." and "." are the same statement.
    if (*text == '.') ++text;
    if (*text == '\0') return PageBreak(context);

    // The keyword ends at a blank, "(" or a digit: ".IF(F1)" and ".GOTO1" are keyword and argument.
    const char* p = text;
    while (*p && !IsBlank(*p) && *p != '(' && !(*p >= '0' && *p <= '9'))
        ++p;
    const size_t keywordLength = static_cast<size_t>(p - text);
    const char* arguments = p;
    while (IsBlank(*arguments))
        ++arguments;

    auto is = [&](const char* keyword)
    { return strlen(keyword) == keywordLength && EqualsNoCase(text, keyword, keywordLength); };

    if (is("IF")) return StatementIf(context, arguments);
    if (is("ELSE")) return SkipStatement(context);
    if (is("GOTO")) return StatementGoto(context, arguments);
    if (is("CALL")) return CallScript(context, arguments);
    if (is("LOAD")) return LoadScript(context, arguments);
    if (is("SELECT")) return StatementSelect(context, arguments);
    if (is("CASE")) return StatementCase(context, arguments);
    if (is("ENDSEL")) return true;
    if (is("EXIT"))
    {
        context.lines.Clear();
        return true;
    }
    if (is("QUIT"))
    {
        // The pump after the failed line sees the quit at once, so nothing is reported.
        PostCloseRequest();
        return false;
    }

    // Any other keyword is a command (names are matched exactly there).
    const std::string keyword(text, keywordLength);
    return DispatchCommand(keyword.c_str(), arguments);
}
