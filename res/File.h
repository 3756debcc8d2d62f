// One open file of the game data: an archive entry (descrambled) or a loose file.
#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <string>

// Sets the data folder: the folder "data" beside the running program, or "./data/" when
// the program's path cannot be had. A folder chosen with SetDataFolder is kept instead.
void LocateDataFolder();
// Points the data folder somewhere else (the game given on the command line, tests); a '/'
// is added when missing. The choice survives LocateDataFolder (so the start-up order keeps
// it) until SetDataFolder(nullptr) or "" goes back to the folder beside the program.
void SetDataFolder(const char* path);
// The data folder path, always ending in '/'.
const char* DataFolder();

// The largest file of each kind that is read whole into memory. A game file past its kind's
// limit is refused with a log entry instead of taking the player's memory.
constexpr uint32_t kMaxWholeText = 64u << 20;     // scripts, tables, definitions, info.txt
constexpr uint32_t kMaxWholeSound = 256u << 20;   // an Ogg Vorbis file
constexpr uint32_t kMaxWholePicture = 128u << 20; // a PNG file's compressed data

// Finds rel ('/'-separated) below the folder base (ending in '/'), each part matched without
// regard to ASCII letter case; found receives the path as it is on disk.
bool FindIgnoringCase(const std::string& base, const std::string& rel, std::string& found);

class cFile
{
  public:
    cFile() = default;
    ~cFile() { Close(); }
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Opens folder\name, both looked up with their ASCII letters folded to small ones; the
    // folder may be null or empty for a file at the top of the data. Failures are logged to
    // "debug.txt".
    bool Open(const char* folder, const char* name);
    // Reads the next length bytes, descrambled. A short read at the end is not an error.
    bool Read(void* buffer, uint32_t length);
    // True when the open file is at most limit bytes; otherwise logs "ファイルが大きすぎる"
    // (too large) with the file's path and size, closes it and answers false.
    bool FitsWhole(uint32_t limit);
    void Close();

    char path[260] = {};
    uint32_t size = 0;
    uint8_t key = 0;

  private:
    mPlatform::cReadFile handle;
};
