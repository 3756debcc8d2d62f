// The archive index: every entry of every KESTPACK archive in the data folder, by path.
#pragma once

#include <cstdint>
#include <string>

namespace mPlatform
{
class cReadFile;
}

struct cPathNode
{
    std::string archive; // file name of the archive, without folder
    uint32_t priority = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t key = 0;
};

// Sets the data folder path and indexes every "*.dat" archive in it. False when the folder
// cannot be listed or holds no archive; the game then runs from loose files.
bool ScanArchives();

// Reads one archive's header and entry table into the index; entries read before a damaged
// part of the table stay indexed.
bool ReadArchiveIndex(mPlatform::cReadFile& file, const char* archiveName);

// The entry for a lower-case path ("folder\name" or a bare name), or null.
const cPathNode* FindEntry(const char* lowerPath);

// Empties the index.
void ClearArchiveIndex();
