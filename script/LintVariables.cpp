// The script lint's findings about variables: the tables flags.txt defines, and every name an
// assignment or an expression uses checked against them.
#include "script/Linter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mLint
{

void cLinter::LintFlags()
{
    sTextFile flags;
    haveFlags = ReadText(nullptr, "flags.txt", flags);
    if (!haveFlags)
    {
        diagnostics.push_back({1, true, "flags.txt is missing or empty: no variable is defined"});
        anyError = true;
        Flush("flags.txt");
        return;
    }
    CheckBytes(flags);
    if (flags.textAfterLastCr && flags.lfOnlyLine == 0)
        Report(flags.lines.size() - 1, true, "text after the last CR is never read; end the line with CR LF");
    // Names are taken byte for byte up to the CR, untrimmed, as the variable tables read them.
    const std::string& bytes = flags.bytes;
    size_t at = 0;
    while (true)
    {
        const size_t cr = bytes.find('\r', at);
        if (cr == std::string::npos) break;
        const std::string line = bytes.substr(at, cr - at);
        at = cr + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const int table = line[0] == 'L' ? 0 : line[0] == 'G' ? 1 : line[0] == 'F' ? 2 : -1;
        if (table < 0) continue;
        const long slot = std::strtol(line.substr(1, eq - 1).c_str(), nullptr, 10);
        if (slot < 0 || slot > 999) continue;
        tables[table][static_cast<int32_t>(slot)] = line.substr(eq + 1);
    }
    for (int table = 0; table < 3; ++table)
        for (const auto& [slot, name] : tables[table])
        {
            if (name.empty()) continue;
            readable.insert(name);
            if (table < 2) assignable.insert(name);
        }
    Flush("flags.txt");
}

void cLinter::CheckVariable(size_t index, const std::string& name, bool assigned)
{
    if (!haveFlags) return;
    if (assigned ? assignable.count(name) != 0 : readable.count(name) != 0) return;
    if (assigned && readable.count(name) != 0)
        Report(index, true, "variable " + Quoted(name) + " is a file flag (F); scripts cannot assign it");
    else
        Report(index, true, "variable " + Quoted(name) + " is not defined in flags.txt");
}

// The words of an expression as the evaluator reads them; those that do not begin with a
// digit are variable names.
void cLinter::CheckExpression(size_t index, const std::string& text)
{
    const char* const stops = " \t()&+-!/*";
    size_t at = 0;
    while (at < text.size())
    {
        if (std::strchr(stops, text[at]))
        {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !std::strchr(stops, text[end]))
            ++end;
        const std::string word = text.substr(at, std::min<size_t>(end - at, 99));
        if (!IsDigit(word[0])) CheckVariable(index, word, false);
        at = end;
    }
}

} // namespace mLint
