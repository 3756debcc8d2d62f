// The script lint's findings about a script's flow: brackets that open and close blocks, IF and
// ELSE blocks, GOTO labels and labels defined twice, CALL and LOAD targets, and SELECT with its
// CASE lines and the choices nested in them.
#include "script/Linter.h"

#include "res/Params.h"

#include <map>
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

namespace
{
// The statement keyword of a line that begins with "." (one more "." dropped), as the
// statement parser takes it; empty for a page break.
std::string KeywordOf(const std::string& line)
{
    size_t at = 1;
    if (at < line.size() && line[at] == '.') ++at;
    size_t end = at;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '(' && !IsDigit(line[end]))
        ++end;
    return line.substr(at, end - at);
}
} // namespace

// SELECT: item lines up to a ".CASE" line, then CASE bodies up to ".ENDSEL".
void cLinter::CheckSelect(const sTextFile& file, size_t index, const std::string& mapName)
{
    const bool map = !mapName.empty();
    const bool mapRead = map && MapOf(mapName).read;
    // The list's pictures, unless a map shows the items instead (a map that is missing falls
    // back to the list).
    if (!mapRead)
        CheckFeaturePictures(index, "the choice list",
                             {"sys_select_item.png", "sys_select_top.png", "sys_select_bottom.png"});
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
        if (line.empty() || line[0] == ';') continue;
        itemLines.insert(at);
        if (mapRead) CheckMapItem(at, mapName, line);
        if (map) continue;
        cParams words;
        words.Parse(line.c_str());
        if (words.Item(1)[0]) CheckExpression(at, words.Item(1));
    }
    if (!sawCase)
    {
        Report(index, true, "SELECT has no .CASE line before the end of the file");
        return;
    }
    // The choice leaves the window in adv mode, unless it is in system mode.
    if (windowMode != 7) windowMode = 0;
    while (at < file.lines.size())
    {
        const std::string& line = file.lines[at];
        if (IsNoCase(line, ".ENDSEL")) return;
        if (!line.empty() && line[0] == '{')
        {
            if (!Skip(file, at)) return; // the unclosed bracket is reported on its own
            continue;
        }
        // Outside brackets, the outer CASE lines would be taken for the inner choice's and its
        // bodies would run for the outer one.
        if (!line.empty() && line[0] == '.' && IsNoCase(KeywordOf(line), "SELECT"))
            Report(at, true,
                   "SELECT inside a CASE body must be put in { } so that the outer CASE lines skip it "
                   "whole; without them the wrong body runs");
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
        const std::string mapName = words.Item(0);
        if (!mapName.empty()) CheckFile(index, "map definition", "map", mapName);
        CheckSelect(file, index, mapName);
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

// GOTO goes to the first label line of a name: a second one is never reached by a jump.
void cLinter::CheckLabels(const sTextFile& file)
{
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        if (line.empty() || line[0] != '#') continue;
        const auto placed = first.emplace(line.substr(1), i);
        if (!placed.second)
            Report(i, false,
                   "label " + Quoted(line) + " is defined again (first on line " +
                       std::to_string(placed.first->second + 1) + "); GOTO always goes to the first");
    }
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
