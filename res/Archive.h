// The archive index: every entry of every KESTPACK archive in the data folder, by path.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace mPlatform
{
class cReadFile;
}

// The file name of the archive an entry comes from, without folder: one string per archive,
// shared by all of its entries.
class cArchiveName
{
  public:
    cArchiveName() = default;
    explicit cArchiveName(const std::string* name_) : name(name_) {}
    const std::string& Name() const { return name ? *name : Empty(); }
    operator const std::string&() const { return Name(); }
    const char* c_str() const { return Name().c_str(); }
    friend bool operator==(const cArchiveName& a, const char* b) { return a.Name() == b; }
    friend bool operator==(const cArchiveName& a, const std::string& b) { return a.Name() == b; }
    friend std::ostream& operator<<(std::ostream& out, const cArchiveName& a);

  private:
    static const std::string& Empty();
    const std::string* name = nullptr;
};

struct cPathNode
{
    cArchiveName archive; // file name of the archive, without folder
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

// One entry of an archive's table as stored: the name descrambled but not lower-cased.
struct sArchiveTableEntry
{
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t key = 0;
};

// Reads an archive's header and table from the start of the file, without touching the
// index (the packing tool lists and extracts with it). On damage it returns false with
// the entries before the damage in entries; a wrong magic or version gives none.
bool ReadArchiveTable(mPlatform::cReadFile& file, uint32_t& priority,
                      std::vector<sArchiveTableEntry>& entries);

// True for names that end in ".dat", letter case ignored.
bool IsArchiveName(const char* name);
