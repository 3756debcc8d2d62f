// Which text lines the reader has seen, per script file, kept across runs of the program in
// "readdata.000" of the save folder. With the setting "skip only read text" (byte 54 of the
// configuration block), skipping stops at the first line that was never shown.
#pragma once

#include <cstdint>
#include <string>

// True when line index of the script file (its lower-case name) has been shown before.
bool IsLineRead(const char* file, uint32_t line);
// Notes that the line has been shown; the store is written at the next page end.
void MarkLineRead(const char* file, uint32_t line);
// Reads "readdata.000" at start-up. A file that is damaged or not one of ours is ignored with
// a log entry (and replaced cleanly at the next write); a missing one means nothing was read.
void LoadReadLines();
// At a page end: writes the store when a line was marked since the last write, paced: at most
// once a second, the newest content written when its second is over (FlushPacedWrites) or at
// exit. False when the file could not be written.
bool SaveReadLines();
// Forgets every read line in memory (the engine reset of the tests).
void ClearReadLines();

// The store's bytes as written to the file, and the reading of them (false: not trusted).
void EncodeReadLines(std::string& out);
bool DecodeReadLines(const std::string& bytes);
