// The file an "exec" or "movie" line may open: a file in the program's folder or below it.
#pragma once

#include <string>

// Builds the native path of name beside the program in out. The name is Shift-JIS and may
// use backslashes as folder separators. Refused (false): an empty name, an absolute one
// (leading separator or a drive letter), one with a ".." part, or one that does not convert.
bool BuildExecPath(const char* programFolder, const char* name, std::string& out);

// The folder the program file lies in ("." when the program's path cannot be had), or the
// folder given to SetProgramFolder.
std::string ProgramFolder();
// Points the program folder somewhere else (tests); null or "" goes back to the real one.
void SetProgramFolder(const char* folder);
