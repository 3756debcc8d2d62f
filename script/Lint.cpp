#include "script/Lint.h"

#include "gfx/Frame.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "res/Archive.h"
#include "res/Bytes.h"
#include "res/File.h"
#include "res/Params.h"
#include "script/ExecPath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace
{

// The interpreter reads a line into 1000 bytes; the lint reports lines past this length.
constexpr size_t kLongLine = 998;

const char* const kCommandNames[] = {"wait",  "reset", "chapter", "img",   "fade",  "fadeout", "bgm",
                                     "env",   "se",    "voice",   "flash", "shake", "wipe",    "filter",
                                     "water", "files", "config",  "movie", "exec",  "custom",  "mode"};

// One text file of the game read as the program reads it, with what the lint needs about
// its raw bytes.
struct sTextFile
{
    std::string shownPath;          // "folder/name" for the report, UTF-8
    std::vector<std::string> lines; // as the interpreter sees them: blanks trimmed at both ends
    int32_t lfOnlyLine = 0;         // 1-based line holding the first LF that ends no line, 0 none
    bool textAfterLastCr = false;   // bytes after the last CR (flags.txt never reads them)
    std::string bytes;              // the whole file up to a NUL
};

struct sDiagnostic
{
    int32_t line;
    bool error;
    std::string message;
};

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
    out += Shown(sjis);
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

// The part of a name after its last "." is "img": an animation definition in "anime".
bool IsDefinitionName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && EqualsNoCase(name.c_str() + dot + 1, "img");
}

// The first byte that breaks Shift-JIS in text, or npos: single bytes 0x00-0x7F and
// 0xA1-0xDF, lead bytes 0x81-0x9F and 0xE0-0xFC followed by 0x40-0x7E or 0x80-0xFC.
size_t BadSjisAt(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!IsSjisLeadByte(b)) return i;
        if (i + 1 >= text.size()) return i;
        const uint8_t t = static_cast<uint8_t>(text[i + 1]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return i;
        ++i;
    }
    return std::string::npos;
}

class cLinter
{
  public:
    explicit cLinter(std::vector<std::string>& report_) : report(report_) {}
    int Run();

  private:
    bool Exists(const std::string& folder, const std::string& name) const;
    bool ReadText(const char* folder, const std::string& name, sTextFile& out) const;
    void ListScripts();
    void CollectVoiceFolders();
    void LintFlags();
    void LintScript(const std::string& name);
    void CheckBytes(const sTextFile& file);
    void CheckStatement(const sTextFile& file, size_t index, const std::string& text);
    void CheckCommand(size_t index, const std::string& name, const std::string& arguments);
    void CheckExpression(size_t index, const std::string& text);
    void CheckVariable(size_t index, const std::string& name, bool assigned);
    void CheckFile(size_t index, const char* what, const char* folder, const std::string& name);
    void CheckSelect(const sTextFile& file, size_t index, bool map);
    void CheckBrackets(const sTextFile& file);
    void NoteDefinition(const std::string& name, int32_t section);
    void LintDefinition(const std::string& name, const std::set<int32_t>& sections);
    // Skips one line or one bracketed block from line index as the interpreter does; false
    // when the file ends first. index is left on the line after the skipped part.
    static bool Skip(const sTextFile& file, size_t& index);

    void Report(size_t index, bool error, const std::string& message)
    {
        diagnostics.push_back({static_cast<int32_t>(index + 1), error, message});
        if (error) anyError = true;
    }
    void Flush(const std::string& shownPath);

    std::vector<std::string>& report;
    std::set<std::string> scripts; // lower-case names in "script"
    bool haveFlags = false;
    std::map<int32_t, std::string> tables[3]; // slot -> name for L, G, F
    std::set<std::string> assignable, readable;
    std::set<std::string> voiceFolders; // every folder a voice line sets, and ""
    std::string voiceFolder;
    std::map<std::string, std::set<int32_t>> definitions; // lower-case name -> sections used
    std::vector<sDiagnostic> diagnostics;
    bool anyError = false;
};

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

void cLinter::CheckBytes(const sTextFile& file)
{
    if (file.lfOnlyLine != 0)
        Report(
            static_cast<size_t>(file.lfOnlyLine - 1), true,
            "line ends are LF only; lines end only at CR (CR LF), so the text after it runs into this line");
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        const size_t bad = BadSjisAt(line);
        if (bad != std::string::npos)
        {
            char message[96];
            std::snprintf(message, sizeof(message), "byte 0x%02X at column %zu is not valid Shift-JIS",
                          static_cast<uint8_t>(line[bad]), bad + 1);
            Report(i, false, message);
        }
        if (line.size() > kLongLine)
            Report(i, true,
                   "line is " + std::to_string(line.size()) +
                       " bytes long; lines over 998 bytes are cut when read");
    }
}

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

void cLinter::CheckFile(size_t index, const char* what, const char* folder, const std::string& name)
{
    if (name.empty() || Exists(folder, name)) return;
    Report(index, true, std::string(what) + " " + Quoted(name) + " is not in the folder \"" + folder + "\"");
}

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

void cLinter::CheckCommand(size_t index, const std::string& name, const std::string& arguments)
{
    bool known = false;
    for (const char* command : kCommandNames)
        known = known || name == command;
    if (!known)
    {
        bool otherCase = false;
        for (const char* command : kCommandNames)
            otherCase = otherCase || IsNoCase(name, command);
        Report(index, true,
               "unknown command " + Quoted(name) +
                   (otherCase ? " (command names match letter case exactly)" : ""));
        return;
    }
    cParams words;
    words.Parse(arguments.c_str());
    const std::string w0 = words.Item(0), w1 = words.Item(1);
    uint8_t colour[3];
    auto checkPicture = [&](const std::string& picture, int32_t section)
    {
        if (picture.empty()) return;
        if (IsDefinitionName(picture))
        {
            CheckFile(index, "animation definition", "anime", picture);
            NoteDefinition(picture, section);
        }
        else if (!LookupColour(picture.c_str(), colour))
            CheckFile(index, "picture", "img", picture);
    };
    if (name == "img")
    {
        const size_t hash = w1.find('#');
        const long section = hash == std::string::npos ? 0 : std::strtol(w1.c_str() + hash + 1, nullptr, 10);
        checkPicture(w1.substr(0, hash), static_cast<int32_t>(section));
    }
    else if (name == "fadeout")
        checkPicture(IsDigit(w0[0]) ? std::string("black") : w0, 0);
    else if (name == "wipe")
        CheckFile(index, "mask picture", "img", w0);
    else if (name == "bgm" && !EqualsNoCase(w0.c_str(), "fade"))
        CheckFile(index, "music", "bgm", w0);
    else if (name == "env")
        CheckFile(index, "environment sound", "env", w0);
    else if (name == "se")
        CheckFile(index, "sound effect", "se", w0);
    else if (name == "voice" && !w0.empty())
    {
        if (w0[0] == '\\')
        {
            voiceFolder = w0.substr(1);
            return;
        }
        std::vector<std::string> folders;
        if (!voiceFolder.empty() || voiceFolders.size() == 1)
            folders.push_back(voiceFolder);
        else
            folders.assign(voiceFolders.begin(), voiceFolders.end());
        for (const std::string& folder : folders)
        {
            std::string path = folder;
            path += '\\';
            path += w0;
            if (Exists("voice", path)) return;
        }
        const std::string shownFolder = voiceFolder.empty() && folders.size() > 1 ? "" : voiceFolder;
        Report(index, true,
               "voice " + Quoted(w0) + " is not in the folder \"voice" + (shownFolder.empty() ? "" : "/") +
                   Shown(shownFolder) + "\"");
    }
    else if (name == "movie" && !w0.empty())
    {
        std::string path;
        if (!BuildExecPath(ProgramFolder().c_str(), w0.c_str(), path))
            Report(index, true, "movie " + Quoted(w0) + " is not a name inside the program's folder");
        else if (!mPlatform::IsRegularFile(path.c_str()))
            Report(index, true, "movie " + Quoted(w0) + " is not in the program's folder");
    }
    else if (name == "custom")
        CheckFile(index, "quiz file", "quiz", "quiz_001.txt");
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
    CheckBytes(file);
    CheckBrackets(file);
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        if (line.empty()) continue;
        if (line[0] == '.')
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

void cLinter::NoteDefinition(const std::string& name, int32_t section)
{
    if (Exists("anime", name)) definitions[Lower(name)].insert(section);
}

// An animation definition, for every section the scripts select: its statement lines compile
// (an operation no layer knows leaves its slot empty), at most 100 of them apply to a section,
// and the pictures it names are there.
void cLinter::LintDefinition(const std::string& name, const std::set<int32_t>& sections)
{
    static const char* const kOperations[] = {"add", "sub",   "mul",  "div", "mod",  "max",
                                              "min", "range", "move", "sin", "rain", "hotaru"};
    sTextFile file;
    if (!ReadText("anime", name, file)) return;
    CheckBytes(file);
    std::map<int32_t, int32_t> statements; // section -> statement lines so far
    std::vector<int32_t> only;             // the sections the lines apply to; empty: every section
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '#')
        {
            cParams words;
            words.Parse(line.c_str() + 1);
            only.clear();
            for (int w = 0; w < words.Count(); ++w)
                only.push_back(static_cast<int32_t>(std::strtol(words.Item(w), nullptr, 10)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
        {
            const std::string key = Lower(line.substr(0, eq));
            cParams words;
            words.Parse(line.c_str() + eq + 1);
            const bool part = key.size() == 4 && key.compare(0, 3, "img") == 0 && IsDigit(key[3]);
            if (key == "base" || key == "eyes" || key == "mouth" || part)
                CheckFile(i, "picture", "img", words.Item(0));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string operation = line.substr(0, colon);
        bool known = operation.size() == 1 || IsNoCase(operation, "draw") || IsNoCase(operation, "clip");
        const std::string opName = operation.substr(0, operation.find('.'));
        for (const char* op : kOperations)
            known = known || IsNoCase(opName, op);
        if (!known)
            Report(i, true, "unknown operation " + Quoted(operation) + "; the statement does nothing");
        for (int32_t section : sections)
        {
            if (!only.empty() && std::find(only.begin(), only.end(), section) == only.end()) continue;
            if (++statements[section] == 101)
                Report(i, true,
                       "section " + std::to_string(section) +
                           " has more than 100 statement lines; the definition stops loading here");
        }
    }
    Flush(file.shownPath);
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
    CollectVoiceFolders();
    for (const std::string& name : scripts)
        LintScript(name);
    for (const auto& [name, sections] : definitions)
        LintDefinition(name, sections);
    return anyError ? 1 : 0;
}

} // namespace

int LintGame(std::vector<std::string>& report)
{
    cLinter linter(report);
    return linter.Run();
}
