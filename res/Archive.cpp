#include "res/Archive.h"

#include "res/Bytes.h"
#include "res/File.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

namespace
{
constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'P', 'A', 'C', 'K'};
constexpr uint32_t kVersion = 203;
// An archive's own name fits the same 259 characters as every name inside the game; the data
// folder in front of it may be as long as the operating system allows.
constexpr size_t kMaxName = 259;
// The smallest entry of a table: key, name length, a one-byte name, offset and size.
constexpr uint64_t kMinEntryBytes = 11;
constexpr uint64_t kHeaderBytes = 20;

// One indexed archive: its file name, shared by all its entries, and the lower-case names of
// the entries it brought into the index, back to back (the entries' keys are views into it).
struct sIndexedArchive
{
    std::string fileName;
    std::string names;
};

struct sIndexEntry
{
    cPathNode node;
    uint32_t archive = 0; // the archive whose name arena holds the key
    uint32_t nameOffset = 0;
    uint32_t nameLength = 0;
};

// A slot of the table: the key's hash beside the entry's number, so a probe reads entries
// only for keys whose hash matches.
struct sIndexSlot
{
    uint32_t hash = 0;
    uint32_t entry = 0; // 1-based; 0 = free
};

// Lower-case path -> entry: an open-addressing hash table of entry numbers (0 = free slot)
// over one array of entries. Filled once at start-up, read-only afterwards.
class cArchiveIndex
{
  public:
    void Clear()
    {
        archives.clear();
        archives.shrink_to_fit();
        entries.clear();
        entries.shrink_to_fit();
        slots.clear();
        slots.shrink_to_fit();
    }

    // Starts an archive that brings at most expected entries; returns its number.
    uint32_t BeginArchive(const char* fileName, uint64_t expected)
    {
        auto archive = std::make_unique<sIndexedArchive>();
        archive->fileName = fileName;
        archive->names.reserve(static_cast<size_t>(expected) * 24);
        archives.push_back(std::move(archive));
        entries.reserve(entries.size() + static_cast<size_t>(expected));
        Grow(entries.size() + static_cast<size_t>(expected));
        return static_cast<uint32_t>(archives.size() - 1);
    }

    // The priority rule: an existing entry of higher priority stays, anything else is
    // replaced completely. One probe of the table finds the entry or the free slot for it.
    void Insert(uint32_t archive, std::string_view name, uint32_t hash, uint32_t priority, uint32_t offset,
                uint32_t size, uint8_t key)
    {
        Grow(entries.size() + 1);
        const size_t mask = slots.size() - 1;
        size_t i = hash & mask;
        for (; slots[i].entry != 0; i = (i + 1) & mask)
        {
            if (slots[i].hash != hash) continue;
            sIndexEntry& e = entries[slots[i].entry - 1];
            if (KeyOf(e) != name) continue;
            if (e.node.priority > priority) return;
            Fill(e.node, archive, priority, offset, size, key);
            return;
        }
        std::string& arena = archives[archive]->names;
        sIndexEntry e;
        e.archive = archive;
        e.nameOffset = static_cast<uint32_t>(arena.size());
        e.nameLength = static_cast<uint32_t>(name.size());
        arena.append(name);
        Fill(e.node, archive, priority, offset, size, key);
        entries.push_back(e);
        slots[i] = {hash, static_cast<uint32_t>(entries.size())};
    }

    const cPathNode* Find(std::string_view name) const
    {
        if (slots.empty()) return nullptr;
        const uint32_t hash = Hash(name);
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask; slots[i].entry != 0; i = (i + 1) & mask)
        {
            if (slots[i].hash == hash && KeyOf(entries[slots[i].entry - 1]) == name)
                return &entries[slots[i].entry - 1].node;
        }
        return nullptr;
    }

    // Asks the processor for the slot a hash starts at, ahead of its Insert: a large index
    // spends its time waiting for slots to come from memory otherwise.
    void Prefetch(uint32_t hash) const
    {
        if (!slots.empty()) __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
    }

    // Eight bytes at a time, mixed by multiplication; the table only needs the low bits spread.
    static uint32_t Hash(std::string_view name)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
        const char* p = name.data();
        size_t n = name.size();
        for (; n >= 8; p += 8, n -= 8)
        {
            uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        if (n > 0)
        {
            uint64_t w = 0;
            std::memcpy(&w, p, n);
            h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
        }
        h ^= h >> 32;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
        return static_cast<uint32_t>(h);
    }

  private:
    std::string_view KeyOf(const sIndexEntry& e) const
    {
        return std::string_view(archives[e.archive]->names).substr(e.nameOffset, e.nameLength);
    }

    void Fill(cPathNode& node, uint32_t archive, uint32_t priority, uint32_t offset, uint32_t size,
              uint8_t key)
    {
        node.archive = cArchiveName(&archives[archive]->fileName);
        node.priority = priority;
        node.offset = offset;
        node.size = size;
        node.key = key;
    }

    // Keeps the table at most half full, so probes stay short.
    void Grow(size_t count)
    {
        size_t want = 16;
        while (want < count * 2)
            want *= 2;
        if (want <= slots.size()) return;
        std::vector<sIndexSlot> old(want);
        old.swap(slots);
        const size_t mask = want - 1;
        for (const sIndexSlot& slot : old)
        {
            if (slot.entry == 0) continue;
            size_t i = slot.hash & mask;
            while (slots[i].entry != 0)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
    }

    std::vector<std::unique_ptr<sIndexedArchive>> archives;
    std::vector<sIndexEntry> entries;
    std::vector<sIndexSlot> slots;
};

cArchiveIndex archiveIndex;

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

namespace
{
// Reads the header and the table, handing each entry (its name descrambled, not lower-cased)
// to onEntry. onCount hears the count before the first entry. False on damage, with the
// entries before it already handed over; a wrong magic or version hands over none.
template <class tOnCount, class tOnEntry>
bool ParseTable(mPlatform::cReadFile& file, uint32_t& priority, tOnCount onCount, tOnEntry onEntry)
{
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
    onCount(count);

    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t key = 0;
        uint8_t nameLength = 0;
        if (!reader->TakeU8(key) || !reader->TakeU8(nameLength) || nameLength == 0) return false;
        char name[256];
        if (!reader->Take(name, nameLength)) return false;
        for (uint8_t c = 0; c < nameLength; ++c)
            name[c] = static_cast<char>(static_cast<uint8_t>(name[c]) ^ key);
        uint32_t offset = 0, size = 0;
        if (!reader->TakeU32(offset) || !reader->TakeU32(size)) return false;
        onEntry(key, name, nameLength, offset, size);
    }
    return true;
}

// A damaged count must not reserve more than the file could hold.
uint64_t ExpectedEntries(const mPlatform::cReadFile& file, uint32_t count)
{
    const uint64_t room = file.Size() > kHeaderBytes ? (file.Size() - kHeaderBytes) / kMinEntryBytes : 0;
    return std::min<uint64_t>(count, room);
}
} // namespace

const std::string& cArchiveName::Empty()
{
    static const std::string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const cArchiveName& a)
{
    return out << a.Name();
}

bool ReadArchiveTable(mPlatform::cReadFile& file, uint32_t& priority,
                      std::vector<sArchiveTableEntry>& entries)
{
    entries.clear();
    return ParseTable(
        file, priority,
        [&](uint32_t count) { entries.reserve(static_cast<size_t>(ExpectedEntries(file, count))); },
        [&](uint8_t key, const char* name, size_t nameLength, uint32_t offset, uint32_t size)
        {
            sArchiveTableEntry e;
            e.key = key;
            e.name.assign(name, nameLength);
            e.offset = offset;
            e.size = size;
            entries.push_back(std::move(e));
        });
}

namespace
{
// Entries of a table on their way into the index: their slots are fetched from memory while
// the next entries are read, and they go in strictly in table order.
class cPendingEntries
{
  public:
    explicit cPendingEntries(cArchiveIndex& index_) : index(index_) {}

    void Add(uint32_t archive_, uint32_t priority_, uint8_t key, const char* name, size_t length,
             uint32_t offset, uint32_t size)
    {
        archive = archive_;
        priority = priority_;
        sPending& p = pending[count++];
        std::memcpy(p.name, name, length);
        p.length = length;
        p.hash = cArchiveIndex::Hash(std::string_view(name, length));
        p.offset = offset;
        p.size = size;
        p.key = key;
        index.Prefetch(p.hash);
        if (count == kBatch) Flush();
    }

    void Flush()
    {
        for (size_t i = 0; i < count; ++i)
        {
            const sPending& p = pending[i];
            index.Insert(archive, std::string_view(p.name, p.length), p.hash, priority, p.offset, p.size,
                         p.key);
        }
        count = 0;
    }

  private:
    static constexpr size_t kBatch = 16;
    struct sPending
    {
        char name[256];
        size_t length;
        uint32_t hash, offset, size;
        uint8_t key;
    };
    cArchiveIndex& index;
    sPending pending[kBatch];
    size_t count = 0;
    uint32_t archive = 0, priority = 0;
};
} // namespace

bool ReadArchiveIndex(mPlatform::cReadFile& file, const char* archiveName)
{
    if (!archiveName) return false;
    uint32_t priority = 0;
    uint32_t archive = 0;
    bool begun = false;
    auto pending = std::make_unique<cPendingEntries>(archiveIndex);
    // Entries read before a damaged part of the table are indexed all the same.
    const bool ok = ParseTable(
        file, priority,
        [&](uint32_t count)
        {
            archive = archiveIndex.BeginArchive(archiveName, ExpectedEntries(file, count));
            begun = true;
        },
        [&](uint8_t key, char* name, size_t nameLength, uint32_t offset, uint32_t size)
        {
            if (!begun) return;
            // The name is a C string: a NUL inside it ends it.
            const size_t length = strnlen(name, nameLength);
            for (size_t c = 0; c < length; ++c)
                name[c] = LowerAscii(name[c]);
            pending->Add(archive, priority, key, name, length, offset, size);
        });
    pending->Flush();
    return ok;
}

bool ScanArchives()
{
    ClearArchiveIndex();
    LocateDataFolder();

    std::vector<mPlatform::sDirEntry> items;
    if (!mPlatform::ListDirectory(DataFolder(), items)) return false;

    // Archives of equal priority are taken in the byte order of their file names, the later
    // one winning, so a game resolves its files the same way on every machine.
    std::sort(items.begin(), items.end(),
              [](const mPlatform::sDirEntry& a, const mPlatform::sDirEntry& b) { return a.name < b.name; });
    bool any = false;
    for (const mPlatform::sDirEntry& item : items)
    {
        if (item.isDirectory || !IsArchiveName(item.name.c_str())) continue;
        any = true;
        if (item.name.size() > kMaxName) continue;
        std::string full = std::string(DataFolder()) + item.name;
        mPlatform::cReadFile file;
        if (!file.Open(full.c_str())) continue;
        ReadArchiveIndex(file, item.name.c_str());
    }
    return any;
}

const cPathNode* FindEntry(const char* lowerPath)
{
    if (!lowerPath) return nullptr;
    return archiveIndex.Find(lowerPath);
}

void ClearArchiveIndex()
{
    archiveIndex.Clear();
}
