// One open file of the game data: an archive entry (descrambled) or a loose file.
#pragma once

#include "platform/Files.h"

#include <cstdint>

// Sets the data folder: the folder "data" beside the running program, or "./data/" when
// the program's path cannot be had. A folder chosen with SetDataFolder is kept instead.
void LocateDataFolder();
// Points the data folder somewhere else (the game given on the command line, tests); a '/'
// is added when missing. The choice survives LocateDataFolder (so the start-up order keeps
// it) until SetDataFolder(nullptr) or "" goes back to the folder beside the program.
void SetDataFolder(const char* path);
// The data folder path, always ending in '/'.
const char* DataFolder();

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
    void Close();

    char path[260] = {};
    uint32_t size = 0;
    uint8_t key = 0;

  private:
    mPlatform::cReadFile handle;
};
