// The debug log "debug.txt": the one place every error report of the program goes.
#pragma once

#include <cstdio>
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

// Echo of every entry written, for a maker at a terminal: each entry also goes to stream as
// one UTF-8 line, its own line breaks and indents folded into spaces, after the script file
// and line being run when it was written ("script/start.txt:12: "). Null (the start) turns
// the echo off; the file itself is unchanged either way.
void SetLogEcho(std::FILE* stream);
// The script line being run, for the echo: file is the script's name in the folder "script",
// line counts from 1; a null file means none. Cheap when the echo is off.
void SetLogPlace(const char* file, int line);
