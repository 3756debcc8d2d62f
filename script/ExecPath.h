// The file an "exec" or "movie" line may open: a file in the program's folder or below it.
#pragma once

#include <string>

// Builds the native path of name beside the program in out. The name is Shift-JIS and may
// use backslashes as folder separators. Refused (false): an empty name, an absolute one
// (leading separator or a drive letter), one with a ".." part, or one that does not convert.
bool BuildExecPath(const char* programFolder, const char* name, std::string& out);

// What exec may hand to the desktop's opener. The opener runs whatever the desktop connects
// to a file's type (a ".desktop" file, a ".jar", a ".exe" under Wine), so only two kinds of
// target are let through: an http or https address, and a plain document (text, HTML, PDF,
// a picture) inside the game's folder.
enum class eExecRefusal
{
    None,
    Empty,          // no name at all
    NotConvertible, // not Shift-JIS
    Outside,        // absolute, a drive letter, or a ".." part
    BadAddress,     // an http(s) address with spaces, control or non-ASCII bytes, or no host
    NotDocument,    // a file of a kind that may run code when opened
};

struct sExecTarget
{
    bool address = false; // true: target is the address; false: the document's native path
    std::string target;
};

// Judges the word of an exec line against the folder the game lies in, from the name alone
// (the file is not looked at). eExecRefusal::None when it may be opened, with out filled in.
eExecRefusal JudgeExecTarget(const char* gameFolder, const char* name, sExecTarget& out);
// A short English reason for the log ("not a plain document", ...); "" for None.
const char* ExecRefusalText(eExecRefusal refusal);

// The folder the program file lies in ("." when the program's path cannot be had), or the
// folder given to SetProgramFolder.
std::string ProgramFolder();
// Points the program folder somewhere else (tests); null or "" goes back to the real one.
void SetProgramFolder(const char* folder);
