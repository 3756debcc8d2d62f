// The debug log "debug.txt": the one place every error report of the program goes.
#pragma once

#include <string>

// Appends one printf-formatted entry and a line end to the debug log. Best effort: a log
// that cannot be opened loses the entry silently. Entries are Shift-JIS text.
//
// The log stays bounded: an entry that would take it past 1 MiB first renames it to its
// one older generation (OldLogPath, replacing the previous one) and a new log begins; an
// entry equal to the one before is not written again, but counted, and the count is written
// as an entry of its own when a different entry comes, every 1000 repeats, and at FlushLog.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the count of repeats still held back (shutdown).
void FlushLog();

// The log file's path; "debug.txt" in the current directory unless the program (or a test)
// points it elsewhere. Setting it flushes the log it replaces. The file is opened without
// following a link and created readable by the player alone; when something other than a
// plain file has its name, entries go to standard error instead.
void SetLogPath(const char* path);
// No file at all: every entry goes to standard error.
void SetLogToStandardError();
const char* LogPath();
// The older generation: "debug.old.txt" beside "debug.txt".
std::string OldLogPath();
