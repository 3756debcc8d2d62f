// The script lint's walker, shared by the files that hold its findings: the game walk itself
// (Lint.cpp), the bytes of every text file (LintBytes.cpp), flags.txt and the variables the
// scripts use (LintVariables.cpp), blocks, jumps and SELECT (LintFlow.cpp), and the files the
// commands and animation definitions name (LintFiles.cpp), the pictures text lines and the
// program's own screens need (LintPictures.cpp), and map and quiz files (LintMapQuiz.cpp).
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
    std::string bytes;              // the whole file up to a NUL (Shift-JIS, converted when UTF-8)
    bool utf8 = false;              // the file began with the UTF-8 byte-order mark
    std::vector<uint32_t> unmapped; // 1-based lines of a UTF-8 file with a character Shift-JIS lacks
};

// A map definition as the map screen reads it: icons and places by name, each with its line.
struct sMapFile
{
    bool read = false;
    std::map<std::string, size_t> icons, places; // name -> 0-based line of its first definition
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
    // mapName: the map the SELECT names, or empty for the list.
    void CheckSelect(const sTextFile& file, size_t index, const std::string& mapName);
    void CheckBrackets(const sTextFile& file);
    void CheckLabels(const sTextFile& file);
    void CheckExpressionParses(size_t index, const std::string& text);
    void CheckTextLine(size_t index, const std::string& line);
    void CheckModeCommand(size_t index, const std::string& word);
    // Once per game for each feature: the system pictures it needs that are missing, as one
    // finding at the first line that uses it.
    void CheckFeaturePictures(size_t index, const char* feature, const std::vector<std::string>& pictures);
    void CheckQuiz(size_t index, const std::string& face, const std::string& background);
    void CheckMapItem(size_t index, const std::string& mapName, const std::string& line);
    const sMapFile& MapOf(const std::string& mapName);
    void LintMap(const std::string& mapName);
    void LintQuiz();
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
    std::map<std::string, sMapFile> maps;                 // lower-case name -> what it defines
    std::set<std::string> featuresChecked;                // features whose pictures were looked at
    bool haveStart = false;                               // the game has script/start.txt
    bool quizUsed = false;                                // a custom line runs the quiz
    int32_t windowMode = 0;                               // the mode the lines of this file are read in
    std::set<std::string> speakersChecked;                // this file's speakers whose face was looked for
    std::set<size_t> itemLines;                           // this file's SELECT item lines (not text lines)
    std::vector<sDiagnostic> diagnostics;
    bool anyError = false;
};

} // namespace mLint
