// The script lint's walker, shared by the files that hold its findings: the game walk itself
// (Lint.cpp), the bytes of every text file (LintBytes.cpp), flags.txt and the variables the
// scripts use (LintVariables.cpp), blocks, jumps and SELECT (LintFlow.cpp), and the files the
// commands and animation definitions name (LintFiles.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mLint
{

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

bool IsBlank(char c);
bool IsDigit(char c);
std::string Lower(std::string s);
std::string Shown(const std::string& sjis);
std::string Quoted(const std::string& sjis);
bool StartsWithNoCase(const std::string& text, const char* prefix);
bool IsNoCase(const std::string& text, const char* word);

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

} // namespace mLint
