// "kestrune --new FOLDER": a small game that runs at once, for a maker to start from.
#pragma once

#include <string>

// Writes the game into folder/data: "info.txt", "flags.txt", "script/start.txt" (UTF-8 with
// the byte-order mark) and the plain set of pictures (every system picture, a background,
// the speaker's faces and a map icon). A folder whose "data" already holds files is left untouched.
// Returns the exit status; what was done, or what stopped it, goes to standard output or
// standard error.
int NewGameCommand(const std::string& folder);
