// Files and folders: sequential reading, listing, making and removing folders, replacing and
// appending writes, renaming, the program's own path, real paths, writability and the user's
// XDG folders. Plain services that behave the same on every backend. While the in-memory
// file system is on (platform/headless/MemoryFiles.h) they work on it instead of the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// Files and directories. Paths are native ('/' separated, UTF-8 or raw bytes).

// A read-only file opened for sequential access.
class cReadFile
{
  public:
    cReadFile() = default;
    ~cReadFile();
    cReadFile(const cReadFile&) = delete;
    cReadFile& operator=(const cReadFile&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return fd >= 0 || memory; }
    // Reads up to length bytes; *got receives the count actually read. False on an OS error.
    bool Read(void* buffer, size_t length, size_t* got);
    // Moves to an absolute offset; false when the position reached differs.
    bool Seek(uint64_t offset);
    uint64_t Size() const { return size; }

  private:
    int fd = -1;
    uint64_t size = 0;
    // A file of the in-memory file system (platform/headless/MemoryFiles.h) instead of fd.
    std::shared_ptr<const std::string> memory;
    uint64_t position = 0;
};

struct sDirEntry
{
    std::string name;
    bool isDirectory = false;
};

// Lists a directory in the order the file system returns it ("." and ".." left out).
bool ListDirectory(const char* path, std::vector<sDirEntry>& out);
bool IsDirectory(const char* path);
bool IsRegularFile(const char* path);
bool MakeDirectory(const char* path);
// How far a replacing write goes before it returns.
enum class eFileWrite
{
    // Flushed to the disk (fsync) before the rename: survives a power cut.
    Durable,
    // Renamed without a flush: survives the program being killed, costs no disk wait.
    Replaced,
};
// Writes a whole file through a temporary file in the same folder renamed over the old
// one, so a crash or a full disk never leaves a half-written file in its place.
bool WriteFileReplacing(const char* path, const void* data, size_t length,
                        eFileWrite mode = eFileWrite::Durable);
// Appends bytes to a file, creating it when missing.
bool AppendToFile(const char* path, const void* data, size_t length);
bool RemoveFile(const char* path);
// Renames a file, replacing one of the new name.
bool RenameFile(const char* from, const char* to);
// The size of a regular file; false when there is none at the path.
bool FileSize(const char* path, uint64_t& size);
// Something exists at the path (a file of any kind, a folder), readable or not.
bool PathExists(const char* path);
// A new empty folder of the program's own under the temporary directory (its path, no
// trailing '/'), and the removal of a folder with everything below it.
bool MakeTemporaryDirectory(std::string& out);
bool RemoveDirectoryTree(const char* path);

// The real path of the running executable (symbolic links resolved).
bool GetProgramPath(std::string& out);
// The absolute path of an existing file or folder with every symbolic link resolved.
bool RealPath(const char* path, std::string& out);
// True when the process may create and change files in the folder (or change the file):
// permissions, a read-only mount and an immutable folder all count.
bool IsWritable(const char* path);
// Creates a folder and any missing folders above it (new ones readable by the user only).
bool MakeDirectories(const char* path);

// The user's folders of the XDG base directory rules: $XDG_DATA_HOME (else ~/.local/share),
// $XDG_STATE_HOME (else ~/.local/state) and $XDG_RUNTIME_DIR (no default). A variable that
// holds a relative path is ignored, as the rules say. No trailing '/'.
enum class eUserFolder
{
    Data,
    State,
    Runtime,
};
bool GetUserFolder(eUserFolder which, std::string& out);

} // namespace mPlatform
