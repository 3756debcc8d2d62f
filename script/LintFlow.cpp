// The script lint's findings about a script's flow: brackets that open and close blocks, IF and
// ELSE blocks, GOTO labels, CALL and LOAD targets, and SELECT with its CASE lines.
#include "script/Linter.h"

#include "res/Params.h"

#include <string>
#include <vector>

namespace mLint
{

bool cLinter::Skip(const sTextFile& file, size_t& index)
{
    int32_t depth = 0;
    while (index < file.lines.size())
    {
        const std::string& line = file.lines[index++];
        if (!line.empty() && line[0] == '{') ++depth;
        if (!line.empty() && line[0] == '}') --depth;
        if (depth <= 0) return true;
    }
    return false;
}

// SELECT: item lines up to a ".CASE" line, then CASE bodies up to ".ENDSEL".
void cLinter::CheckSelect(const sTextFile& file, size_t index, bool map)
{
    size_t at = index + 1;
    bool sawCase = false;
    for (; at < file.lines.size(); ++at)
    {
        const std::string& line = file.lines[at];
        if (StartsWithNoCase(line, ".CASE"))
        {
            sawCase = true;
            break;
        }
        if (line.empty() || line[0] == ';' || map) continue;
        cParams words;
        words.Parse(line.c_str());
        if (words.Item(1)[0]) CheckExpression(at, words.Item(1));
    }
    if (!sawCase)
    {
        Report(index, true, "SELECT has no .CASE line before the end of the file");
        return;
    }
    while (at < file.lines.size())
    {
        const std::string& line = file.lines[at];
        if (IsNoCase(line, ".ENDSEL")) return;
        if (!line.empty() && line[0] == '{')
        {
            if (!Skip(file, at)) return; // the unclosed bracket is reported on its own
            continue;
        }
        ++at;
    }
    Report(index, true, "SELECT block does not end with .ENDSEL before the end of the file");
}

void cLinter::CheckStatement(const sTextFile& file, size_t index, const std::string& line)
{
    std::string text = line.substr(1);
    if (!text.empty() && text[0] == '.') text.erase(0, 1);
    if (text.empty()) return; // page break
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '(' && !IsDigit(text[end]))
        ++end;
    const std::string keyword = text.substr(0, end);
    size_t argAt = end;
    while (argAt < text.size() && IsBlank(text[argAt]))
        ++argAt;
    const std::string arguments = text.substr(argAt);

    if (IsNoCase(keyword, "IF"))
    {
        CheckExpression(index, arguments);
        // A false condition skips the then-part and reads the line after it, which must exist;
        // an ".ELSE" there is checked as the ELSE it is when the then-part runs.
        size_t at = index + 1;
        if (!Skip(file, at) || at >= file.lines.size())
            Report(index, true, "IF block does not close before the end of the file");
    }
    else if (IsNoCase(keyword, "ELSE"))
    {
        size_t at = index + 1;
        if (!Skip(file, at)) Report(index, true, "ELSE block does not close before the end of the file");
    }
    else if (IsNoCase(keyword, "GOTO"))
    {
        const std::string label = !arguments.empty() && arguments[0] == '#' ? arguments.substr(1) : arguments;
        for (const std::string& candidate : file.lines)
            if (!candidate.empty() && candidate[0] == '#' &&
                candidate.compare(1, std::string::npos, label) == 0)
                return;
        Report(index, true, "GOTO target " + Quoted("#" + label) + " has no label line in this file");
    }
    else if (IsNoCase(keyword, "CALL") || IsNoCase(keyword, "LOAD"))
    {
        if (!Exists("script", arguments))
            Report(index, true,
                   Lower(keyword) == "call"
                       ? "CALL target " + Quoted(arguments) + " is not in the folder \"script\""
                       : "LOAD target " + Quoted(arguments) + " is not in the folder \"script\"");
    }
    else if (IsNoCase(keyword, "SELECT"))
    {
        cParams words;
        words.Parse(arguments.c_str());
        const bool map = words.Item(0)[0] != '\0';
        if (map) CheckFile(index, "map definition", "map", words.Item(0));
        CheckSelect(file, index, map);
    }
    else if (IsNoCase(keyword, "CASE"))
    {
        if (arguments.empty() || !IsDigit(arguments[0]))
            Report(index, false, "CASE lists no numbers, so it never matches");
    }
    else if (IsNoCase(keyword, "ENDSEL") || IsNoCase(keyword, "EXIT") || IsNoCase(keyword, "QUIT"))
        return;
    else
        CheckCommand(index, keyword, arguments);
}

// Brackets matter when lines are skipped: every "{" needs its "}".
void cLinter::CheckBrackets(const sTextFile& file)
{
    std::vector<size_t> open;
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        if (line.empty()) continue;
        if (line[0] == '{') open.push_back(i);
        if (line[0] == '}')
        {
            if (open.empty())
                Report(i, true, "\"}\" closes no block");
            else
                open.pop_back();
        }
    }
    for (size_t i : open)
        Report(i, true, "block opened by \"{\" does not close before the end of the file");
}

} // namespace mLint
