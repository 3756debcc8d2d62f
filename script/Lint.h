// The script lint for game makers: "kestrune --lint [GAME_FOLDER]" reads the game as the
// program does (archives by priority, then loose files) and reports every fault it finds in
// the scripts, "flags.txt" and the files they name, one line each.
#pragma once

#include <string>
#include <vector>

// Lints the game in the data folder (set before the call; the archive index is rebuilt).
// Each report line is "file:line: level: message" in UTF-8, level "error" or "warning", in
// the same order on every run. Returns the exit status: 1 when any error was found, else 0.
int LintGame(std::vector<std::string>& report);
