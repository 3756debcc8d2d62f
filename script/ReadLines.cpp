#include "script/ReadLines.h"

#include "res/Bytes.h"
#include "res/Log.h"
#include "res/SaveFolder.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{

const char* const kReadFile = "readdata.000";
constexpr uint32_t kReadFileGapMs = 1000;
// "KRD1", then the whole file's length, a checksum of the bytes after the header and the
// number of script files; per file the name's length (u16), the name, the number of bit
// bytes (u32) and the bits, line i in bit (i & 7) of byte i / 8.
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kMaxFileBytes = 16u << 20;
// Marking and decoding share this limit: the last line allowed, 16777215, sits in byte 2097151, so
// a full bitmap is exactly the kMaxLines / 8 bytes the decoder still accepts.
constexpr uint32_t kMaxLines = 1u << 24;

struct sReadLines
{
    // A bitmap reaches only as far as the highest line marked; lines past its end count as unread.
    std::map<std::string, std::vector<uint8_t>> files;
    bool dirty = false;
};

sReadLines gRead;

// FNV-1a over the body: a damaged or cut file does not pass for a store.
uint32_t Checksum(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

void PutLE32(std::string& out, uint32_t v)
{
    uint8_t b[4];
    WriteLE32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

} // namespace

bool IsLineRead(const char* file, uint32_t line)
{
    if (!file) return false;
    auto it = gRead.files.find(file);
    if (it == gRead.files.end() || line / 8 >= it->second.size()) return false;
    return (it->second[line / 8] >> (line & 7)) & 1;
}

void MarkLineRead(const char* file, uint32_t line)
{
    // Leaving early for a line already read keeps the dirty flag down, so rereading text causes no
    // write.
    if (!file || !file[0] || line >= kMaxLines || IsLineRead(file, line)) return;
    std::vector<uint8_t>& bits = gRead.files[file];
    if (bits.size() <= line / 8) bits.resize(line / 8 + 1, 0);
    bits[line / 8] = static_cast<uint8_t>(bits[line / 8] | (1u << (line & 7)));
    gRead.dirty = true;
}

void EncodeReadLines(std::string& out)
{
    std::string body;
    // The map is walked in name order, so equal stores encode to equal bytes.
    for (const auto& [name, bits] : gRead.files)
    {
        const uint16_t length = static_cast<uint16_t>(std::min<size_t>(name.size(), 65535));
        body += static_cast<char>(length & 0xFF);
        body += static_cast<char>(length >> 8);
        body.append(name, 0, length);
        PutLE32(body, static_cast<uint32_t>(bits.size()));
        body.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    }
    out = "KRD1";
    PutLE32(out, static_cast<uint32_t>(kHeaderBytes + body.size()));
    PutLE32(out, Checksum(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    PutLE32(out, static_cast<uint32_t>(gRead.files.size()));
    out += body;
}

bool DecodeReadLines(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    // The size test comes first because the header reads after it need all 16 bytes.
    if (bytes.size() < kHeaderBytes || bytes.compare(0, 4, "KRD1") != 0 || ReadLE32(p + 4) != bytes.size() ||
        ReadLE32(p + 8) != Checksum(p + kHeaderBytes, bytes.size() - kHeaderBytes))
        return false;
    std::map<std::string, std::vector<uint8_t>> files;
    const uint32_t count = ReadLE32(p + 12);
    size_t at = kHeaderBytes;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (bytes.size() - at < 2) return false;
        const size_t length = p[at] | (p[at + 1] << 8);
        at += 2;
        // The extra 4 covers the bit count after the name. As at never passes the end, the
        // subtraction cannot wrap.
        if (bytes.size() - at < length + 4) return false;
        std::string name = bytes.substr(at, length);
        at += length;
        const uint32_t bitBytes = ReadLE32(p + at);
        at += 4;
        if (bytes.size() - at < bitBytes || bitBytes > kMaxLines / 8) return false;
        files[name].assign(p + at, p + at + bitBytes);
        at += bitBytes;
    }
    if (at != bytes.size()) return false;
    // Reached only when the records fill the file exactly; any earlier return leaves the current
    // store as it was.
    gRead.files = std::move(files);
    return true;
}

void LoadReadLines()
{
    gRead = sReadLines{};
    uint8_t header[kHeaderBytes] = {};
    if (!ReadSaveFolderFile(kReadFile, header, kHeaderBytes)) return;
    const uint32_t total = ReadLE32(header + 4);
    std::string bytes;
    // A header that names more bytes than the file holds is damaged: no room is made for it.
    uint64_t fileBytes = 0;
    if (total >= kHeaderBytes && total <= kMaxFileBytes && SaveFolderFileSize(kReadFile, fileBytes) &&
        fileBytes >= total)
    {
        bytes.assign(total, '\0');
        ReadSaveFolderFile(kReadFile, bytes.data(), total);
    }
    if (!DecodeReadLines(bytes))
    {
        gRead = sReadLines{};
        // 既読データ「readdata.000」が壊れているため使いません
        LogMessage("\x8A\xF9\x93\xC7\x83"
                   "f\x81[\x83^\x81ureaddata."
                   "000\x81v\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF"
                   "\x8Eg\x82\xA2\x82\xDC\x82\xB9\x82\xF1");
        // Rewritten cleanly at the next page end.
        gRead.dirty = true;
    }
}

bool SaveReadLines()
{
    if (!gRead.dirty) return true;
    std::string bytes;
    EncodeReadLines(bytes);
    // A convenience, not a save: written at most once a second (the newest content waits
    // for its turn and for the exit), without flushing to the disk.
    if (!WritePacedSaveFolderFile(kReadFile, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                  kReadFileGapMs))
        return false;
    gRead.dirty = false;
    return true;
}

void ClearReadLines()
{
    // This also lowers the dirty flag, so the file on disk stays until a line is marked and saved.
    gRead = sReadLines{};
}
