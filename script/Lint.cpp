// The script lint's walk through the game: the scripts listed from the archives and the data
// folder, every text file read as the program reads it, each script's lines handed to the checks
// of their kind, and the findings reported file by file in line order.
#include "script/Lint.h"
#include "script/Linter.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "res/Archive.h"
#include "res/Bytes.h"
#include "res/File.h"
#include "res/GameText.h"
#include "res/Params.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace mLint
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Lower(std::string s)
{
    LowerAsciiInPlace(s);
    return s;
}

// Shift-JIS text of the game as UTF-8 for the report; text that does not convert has its
// bytes above 0x7F written as \xNN, so the report stays valid UTF-8.
std::string Shown(const std::string& sjis)
{
    std::string utf8;
    if (mPlatform::SjisToUtf8(sjis.c_str(), utf8)) return utf8;
    std::string out;
    for (unsigned char c : sjis)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Quoted(const std::string& sjis)
{
    std::string out(1, '"');
    // A name is shown on its finding's one line: its control bytes (a line feed among them)
    // as \xNN, never as themselves.
    out += EscapeControlBytes(Shown(sjis));
    out += '"';
    return out;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return text.size() >= n && EqualsNoCase(text.c_str(), prefix, n);
}

bool IsNoCase(const std::string& text, const char* word)
{
    return text.size() == std::strlen(word) && EqualsNoCase(text.c_str(), word);
}

bool cLinter::Exists(const std::string& folder, const std::string& name) const
{
    if (name.empty()) return false;
    const std::string lowerName = Lower(name);
    // A name with a colon is taken whole, as the file layer does.
    const bool absolute = lowerName.find(':') != std::string::npos;
    const std::string path = folder.empty() || absolute ? lowerName : Lower(folder) + "\\" + lowerName;
    if (FindEntry(path.c_str())) return true;
    if (absolute) return false;
    // A loose file: the same path under the data folder, backslashes as folder separators.
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return mPlatform::IsRegularFile((std::string(DataFolder()) + native).c_str());
}

// Reads the file through the file layer and splits it as the text-file reader does: at CR
// (an LF right after it belongs to the line end), blanks trimmed, a NUL ends the text.
bool cLinter::ReadText(const char* folder, const std::string& name, sTextFile& out) const
{
    cFile file;
    std::string folderCopy = folder ? folder : "";
    std::string nameCopy = name;
    if (!file.Open(folderCopy.empty() ? nullptr : folderCopy.data(), nameCopy.data())) return false;
    std::string bytes(file.size, '\0');
    if (file.size == 0 || !file.Read(bytes.data(), file.size)) return false;
    bytes.resize(strnlen(bytes.data(), bytes.size()));
    // A UTF-8 file is checked as the Shift-JIS text the program turns it into.
    out.utf8 = HasUtf8Mark(bytes);
    out.unmapped.clear();
    if (out.utf8) bytes = Utf8TextToSjis(std::string_view(bytes).substr(3), nullptr, &out.unmapped);

    out.shownPath = Shown(folderCopy.empty() ? nameCopy : folderCopy + "/" + nameCopy);
    out.lines.clear();
    size_t at = 0;
    while (at < bytes.size())
    {
        while (at < bytes.size() && IsBlank(bytes[at]))
            ++at;
        const size_t cr = bytes.find('\r', at);
        const size_t end = cr == std::string::npos ? bytes.size() : cr;
        std::string text = bytes.substr(at, end - at);
        if (out.lfOnlyLine == 0 && text.find('\n') != std::string::npos)
            out.lfOnlyLine = static_cast<int32_t>(out.lines.size() + 1);
        while (!text.empty() && IsBlank(text.back()))
            text.pop_back();
        out.lines.push_back(text);
        if (cr == std::string::npos)
        {
            out.textAfterLastCr = end > at;
            break;
        }
        at = cr + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    out.bytes = std::move(bytes);
    return true;
}

// Every script the program could load: the archives' entries under "script" and the loose
// files of the data folder's "script" folder.
void cLinter::ListScripts()
{
    const std::string data = DataFolder();
    std::vector<mPlatform::sDirEntry> items;
    if (mPlatform::ListDirectory(data.c_str(), items))
    {
        for (const mPlatform::sDirEntry& item : items)
        {
            if (item.isDirectory || !IsArchiveName(item.name.c_str())) continue;
            mPlatform::cReadFile file;
            if (!file.Open((data + item.name).c_str())) continue;
            uint32_t priority = 0;
            std::vector<sArchiveTableEntry> entries;
            ReadArchiveTable(file, priority, entries);
            for (const sArchiveTableEntry& entry : entries)
            {
                const std::string path = Lower(entry.name);
                if (path.rfind("script\\", 0) == 0 && path.size() > 7) scripts.insert(path.substr(7));
            }
        }
    }
    items.clear();
    // The file layer folds requests to small letters, so only such loose names can be read.
    if (mPlatform::ListDirectory((data + "script").c_str(), items))
        for (const mPlatform::sDirEntry& item : items)
            if (!item.isDirectory && item.name == Lower(item.name)) scripts.insert(item.name);
}

// The voice folder is set at run time by "voice \folder" lines, so a voice is looked for in
// the folder set last above it in its file, or, before any, in every folder the game sets.
void cLinter::CollectVoiceFolders()
{
    voiceFolders.insert("");
    for (const std::string& name : scripts)
    {
        sTextFile file;
        if (!ReadText("script", name, file)) continue;
        for (const std::string& line : file.lines)
        {
            if (line.empty() || line[0] != '.') continue;
            cParams words;
            words.Parse(line.c_str() + 1);
            if (std::strcmp(words.Item(0), "voice") == 0 && words.Item(1)[0] == '\\')
                voiceFolders.insert(words.Item(1) + 1);
        }
    }
}

void cLinter::LintScript(const std::string& name)
{
    sTextFile file;
    if (!ReadText("script", name, file))
    {
        diagnostics.push_back({1, true, "the file cannot be read, or is empty"});
        anyError = true;
        Flush("script/" + Shown(name));
        return;
    }
    voiceFolder.clear();
    windowMode = 0;
    speakersChecked.clear();
    itemLines.clear();
    CheckBytes(file);
    CheckBrackets(file);
    CheckLabels(file);
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '{' || line[0] == '}') continue;
        if (line[0] != '.' && line[0] != '?')
        {
            if (itemLines.count(i) == 0) CheckTextLine(i, line);
        }
        else if (line[0] == '.')
            CheckStatement(file, i, line);
        else if (line[0] == '?')
        {
            size_t at = 1;
            while (at < line.size() && IsBlank(line[at]))
                ++at;
            size_t end = at;
            while (end < line.size() && !IsBlank(line[end]) && line[end] != '=')
                ++end;
            const size_t eq = line.find('=', at);
            if (eq == std::string::npos || end - at >= 251)
            {
                Report(i, true, "assignment needs a name of at most 250 bytes, \"=\" and an expression");
                continue;
            }
            CheckVariable(i, line.substr(at, end - at), true);
            size_t value = eq;
            while (value < line.size() && (IsBlank(line[value]) || line[value] == '='))
                ++value;
            CheckExpression(i, line.substr(value));
        }
    }
    Flush(file.shownPath);
}

void cLinter::Flush(const std::string& shownPath)
{
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const sDiagnostic& a, const sDiagnostic& b) { return a.line < b.line; });
    for (const sDiagnostic& d : diagnostics)
        report.push_back(shownPath + ":" + std::to_string(d.line) + ": " + (d.error ? "error" : "warning") +
                         ": " + d.message);
    diagnostics.clear();
}

int cLinter::Run()
{
    ScanArchives();
    ListScripts();
    LintFlags();
    if (scripts.count("start.txt") == 0)
    {
        report.push_back("script/start.txt:1: error: the game has no script/start.txt, where it begins");
        anyError = true;
    }
    haveStart = scripts.count("start.txt") != 0;
    CollectVoiceFolders();
    for (const std::string& name : scripts)
        LintScript(name);
    for (const auto& [name, sections] : definitions)
        LintDefinition(name, sections);
    for (const auto& [name, map] : maps)
        if (map.read) LintMap(name);
    if (quizUsed) LintQuiz();
    return anyError ? 1 : 0;
}

} // namespace mLint

int LintGame(std::vector<std::string>& report)
{
    mLint::cLinter linter(report);
    return linter.Run();
}
