// Builds KESTPACK archive bytes in memory, so tests can make game data without the packer.
//
//   cArchiveWriter pack(1);                              // priority 1
//   pack.Add("script\\start.txt", "hello\r\n", 0x5A);    // plain name and data, key
//   pack.Add("info.txt", "...");                         // key 0: stored plain
//   temp.Write("data/a.dat", pack.Build());
//
// Damage for the error paths: change version/magic/count on the writer, override an
// entry's stored name length, offset or size, or cut the finished bytes with truncateAt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sArchiveEntry
{
    std::string name; // plain (descrambled) path: "folder\\name" or a bare name
    std::string data; // plain data
    uint8_t key = 0;

    // Damage: when set, stored instead of the real values.
    std::optional<uint8_t> nameLength;
    std::optional<uint32_t> offset;
    std::optional<uint32_t> size;
};

class cArchiveWriter
{
  public:
    explicit cArchiveWriter(uint32_t priority_ = 0) : priority(priority_) {}

    cArchiveWriter& Add(const std::string& name, const std::string& data, uint8_t key = 0)
    {
        sArchiveEntry e;
        e.name = name;
        e.data = data;
        e.key = key;
        entries.push_back(e);
        return *this;
    }
    sArchiveEntry& Entry(size_t index) { return entries.at(index); }

    // Bytes of the header and the entry table: where the entries' data begins.
    size_t TableEnd() const
    {
        size_t n = 20;
        for (const sArchiveEntry& e : entries)
            n += 10 + StoredName(e).size();
        return n;
    }

    // The archive: header, table, then every entry's data in entry order (scrambled).
    std::string Build() const
    {
        std::string out = magic;
        PutU32(out, version);
        PutU32(out, priority);
        PutU32(out, count ? *count : static_cast<uint32_t>(entries.size()));

        uint32_t dataAt = static_cast<uint32_t>(TableEnd());
        for (const sArchiveEntry& e : entries)
        {
            std::string name = StoredName(e);
            out += static_cast<char>(e.key);
            out += static_cast<char>(e.nameLength ? *e.nameLength : static_cast<uint8_t>(name.size()));
            for (char c : name)
                out += static_cast<char>(static_cast<uint8_t>(c) ^ e.key);
            PutU32(out, e.offset ? *e.offset : dataAt);
            PutU32(out, e.size ? *e.size : static_cast<uint32_t>(e.data.size()));
            dataAt += static_cast<uint32_t>(e.data.size());
        }
        for (const sArchiveEntry& e : entries)
            for (char c : e.data)
                out += static_cast<char>(static_cast<uint8_t>(c) ^ e.key);

        if (truncateAt < out.size()) out.resize(truncateAt);
        return out;
    }

    std::string magic = "KESTPACK";
    uint32_t version = 203;
    uint32_t priority = 0;
    std::optional<uint32_t> count; // stored instead of the number of entries
    size_t truncateAt = SIZE_MAX;  // the finished bytes are cut to this length
    std::vector<sArchiveEntry> entries;

  private:
    // A name field holds at most 255 bytes; longer names are cut so the table stays parseable.
    static std::string StoredName(const sArchiveEntry& e) { return e.name.substr(0, 255); }

    static void PutU32(std::string& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
};
