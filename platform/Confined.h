// Files opened beneath a folder: names that come from a game, an archive or a save reach
// nothing outside the folder they belong to, whatever links lie on the way, and only regular
// files are read or replaced (a FIFO or a device never blocks the program).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mPlatform
{

// How an open beneath a folder went.
enum class eBeneath
{
    Opened,
    Missing,    // nothing of that name (or the folder itself is missing)
    Outside,    // the name, or a link on its way, leads out of the folder
    NotRegular, // a FIFO, a device, a socket or a folder
    Failed,     // any other error (permissions, too many open files ...)
};

// A regular file at the path itself: a symbolic link is no regular file here, whatever it
// points to.
bool IsPlainFile(const char* path);
// A folder at the path itself, not a link to one.
bool IsPlainFolder(const char* path);

// A file created (or replaced) below a folder and written sequentially. No part of the
// relative name may be a symbolic link, so nothing is ever written through one.
class cWriteFile
{
  public:
    cWriteFile() = default;
    ~cWriteFile();
    cWriteFile(const cWriteFile&) = delete;
    cWriteFile& operator=(const cWriteFile&) = delete;

    // relative is '/' separated, without "." or ".." parts. Missing folders on the way are
    // made; whatever file (or link, or FIFO) had the name is removed first, never followed.
    eBeneath CreateBeneath(const char* folder, const char* relative);
    bool Write(const void* data, size_t length);
    // False when a write failed or the file could not be closed.
    bool Close();

  private:
    int fd = -1;
    bool ok = true;
    // A file of the in-memory file system instead of fd.
    std::string memoryPath;
};

} // namespace mPlatform
