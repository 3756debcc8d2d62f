// The debug log "debug.txt": the one place every error report of the program goes.
#pragma once

// Appends one printf-formatted entry and a line end to the debug log. Best effort: a log
// that cannot be opened loses the entry silently. Entries are Shift-JIS text.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log file's path; "debug.txt" in the current directory unless a test points it elsewhere.
void SetLogPath(const char* path);
const char* LogPath();
