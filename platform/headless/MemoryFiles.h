// An in-memory file system for fuzzing and fast tests. While it is on, every file and folder
// service of platform/Files.h (reading, listing, writing, appending, renaming, removing) works on
// it instead of the disk, so the resource layer and everything above it run unchanged on
// files that never touch the disk. Folders exist as long as a file lies below them or they
// were made. Main thread only, like the file services themselves.
#pragma once

#include "platform/Files.h"

#include <memory>
#include <string>
#include <vector>

namespace mPlatform
{

void UseMemoryFiles(bool on);
bool MemoryFilesOn();
// Forgets every file and folder.
void ClearMemoryFiles();
// Puts a file at an absolute path ('/' separated), replacing one of that name.
void PutMemoryFile(const std::string& path, std::string bytes);
// The bytes of a file; false when there is none.
bool GetMemoryFile(const std::string& path, std::string& bytes);

namespace mMemoryFs
{
// The services' in-memory forms, called by the file services while the memory files are on.
std::shared_ptr<const std::string> Open(const char* path);
bool List(const char* path, std::vector<sDirEntry>& out);
bool IsDirectory(const char* path);
bool IsFile(const char* path);
bool MakeDirectory(const char* path);
bool Write(const char* path, const void* data, size_t length);
bool Append(const char* path, const void* data, size_t length);
bool Remove(const char* path);
bool Rename(const char* from, const char* to);
} // namespace mMemoryFs

} // namespace mPlatform
