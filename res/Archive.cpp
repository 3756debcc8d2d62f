#include "res/Archive.h"

#include "res/Bytes.h"
#include "res/File.h"

#include "platform/Platform.h"

#include <cstring>
#include <map>
#include <memory>

namespace
{
constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'P', 'A', 'C', 'K'};
constexpr uint32_t kVersion = 203;
// The joined archive path must fit the same 259 characters as every other file path.
constexpr size_t kMaxPath = 259;

// Lower-case path -> entry. Filled once at start-up, read-only afterwards.
std::map<std::string, cPathNode> archiveIndex;

// Sequential reads of the table through a block buffer: a table of thousands of entries
// takes a few system calls instead of three per entry.
class cTableReader
{
  public:
    explicit cTableReader(mPlatform::cReadFile& file_) : file(file_) {}

    // Exactly length bytes, or false (a read error or the end of the file).
    bool Take(void* out, size_t length)
    {
        auto* dest = static_cast<uint8_t*>(out);
        while (length > 0)
        {
            if (pos == filled)
            {
                size_t got = 0;
                if (!file.Read(block, sizeof block, &got) || got == 0) return false;
                pos = 0;
                filled = got;
            }
            size_t n = filled - pos;
            if (n > length) n = length;
            std::memcpy(dest, block + pos, n);
            pos += n;
            dest += n;
            length -= n;
        }
        return true;
    }

    bool TakeU8(uint8_t& v) { return Take(&v, 1); }

    bool TakeU32(uint32_t& v)
    {
        uint8_t b[4];
        if (!Take(b, 4)) return false;
        v = ReadLE32(b);
        return true;
    }

  private:
    mPlatform::cReadFile& file;
    uint8_t block[64 * 1024];
    size_t pos = 0;
    size_t filled = 0;
};
} // namespace

bool IsArchiveName(const char* name)
{
    if (!name) return false;
    size_t n = std::strlen(name);
    if (n < 4) return false;
    const char* ext = name + n - 4;
    return ext[0] == '.' && (ext[1] == 'd' || ext[1] == 'D') && (ext[2] == 'a' || ext[2] == 'A') &&
           (ext[3] == 't' || ext[3] == 'T');
}

bool ReadArchiveTable(mPlatform::cReadFile& file, uint32_t& priority,
                      std::vector<sArchiveTableEntry>& entries)
{
    entries.clear();
    priority = 0;
    if (!file.IsOpen() || !file.Seek(0)) return false;

    // The reader's block buffer is too large for the stack of every caller.
    auto reader = std::make_unique<cTableReader>(file);
    char magic[8];
    uint32_t version = 0;
    uint32_t count = 0;
    if (!reader->Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
    if (!reader->TakeU32(version) || version != kVersion) return false;
    if (!reader->TakeU32(priority) || !reader->TakeU32(count)) return false;

    // The count is not trusted for reserving memory: a damaged one ends at the file's end.
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t key = 0;
        uint8_t nameLength = 0;
        if (!reader->TakeU8(key) || !reader->TakeU8(nameLength) || nameLength == 0) return false;
        char name[256];
        if (!reader->Take(name, nameLength)) return false;
        sArchiveTableEntry e;
        e.key = key;
        e.name.assign(name, nameLength);
        for (char& c : e.name)
            c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
        if (!reader->TakeU32(e.offset) || !reader->TakeU32(e.size)) return false;
        entries.push_back(std::move(e));
    }
    return true;
}

bool ReadArchiveIndex(mPlatform::cReadFile& file, const char* archiveName)
{
    if (!archiveName) return false;
    uint32_t priority = 0;
    std::vector<sArchiveTableEntry> entries;
    bool ok = ReadArchiveTable(file, priority, entries);

    // Entries read before a damaged part of the table are indexed all the same.
    for (sArchiveTableEntry& e : entries)
    {
        // The name is a C string: a NUL inside it ends it.
        std::string path(e.name.c_str());
        LowerAsciiInPlace(path);
        auto it = archiveIndex.find(path);
        uint32_t existing = it != archiveIndex.end() ? it->second.priority : 0;
        if (existing > priority) continue;
        cPathNode node;
        node.archive = archiveName;
        node.priority = priority;
        node.offset = e.offset;
        node.size = e.size;
        node.key = e.key;
        archiveIndex[path] = std::move(node);
    }
    return ok;
}

bool ScanArchives()
{
    ClearArchiveIndex();
    LocateDataFolder();

    std::vector<mPlatform::sDirEntry> items;
    if (!mPlatform::ListDirectory(DataFolder(), items)) return false;

    bool any = false;
    // The listing's own order decides ties between archives of equal priority.
    for (const mPlatform::sDirEntry& item : items)
    {
        if (item.isDirectory || !IsArchiveName(item.name.c_str())) continue;
        any = true;
        std::string full = std::string(DataFolder()) + item.name;
        if (full.size() > kMaxPath) continue;
        mPlatform::cReadFile file;
        if (!file.Open(full.c_str())) continue;
        ReadArchiveIndex(file, item.name.c_str());
    }
    return any;
}

const cPathNode* FindEntry(const char* lowerPath)
{
    if (!lowerPath) return nullptr;
    auto it = archiveIndex.find(lowerPath);
    return it != archiveIndex.end() ? &it->second : nullptr;
}

void ClearArchiveIndex()
{
    archiveIndex.clear();
}
