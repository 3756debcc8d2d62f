// kestpack: packs a folder into a KESTPACK archive, lists an archive, extracts one.
//
//   kestpack create OUT.dat DIR [--priority N] [--key K]
//   kestpack list ARCHIVE
//   kestpack extract ARCHIVE OUTDIR
//   kestpack --help | --version
//
// Archives are reproducible: files are packed in sorted order of their entry names, and
// nothing but the files' names and bytes goes into the archive. Names spelt in UTF-8 are
// stored in Shift-JIS, as the scripts spell them.
#include "platform/Files.h"
#include "platform/Text.h"
#include "res/Archive.h"
#include "res/Bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kVersion = 203;
constexpr size_t kMaxName = 255;
constexpr size_t kChunk = 64 * 1024;

#ifndef KESTRUNE_VERSION
#define KESTRUNE_VERSION "0"
#endif

const char* const kUsage = "usage: kestpack create OUT.dat DIR [--priority N] [--key K]\n"
                           "       kestpack list ARCHIVE\n"
                           "       kestpack extract ARCHIVE OUTDIR\n"
                           "       kestpack --help | --version\n"
                           "N and K are decimal or 0x-hexadecimal; K is 0 to 255 (0 stores plain).\n";

// A wrong command line: the usage on standard error.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

// Names and paths as the terminal gets them: control bytes are shown, never obeyed.
std::string Shown(const std::string& text)
{
    return EscapeControlBytes(text);
}

// Asked for: the usage on standard output, with what each command does.
int Help()
{
    std::fputs(kUsage, stdout);
    std::fputs("\n"
               "create   packs every file under DIR into OUT.dat, each as the entry folder\\name\n"
               "         (a file at the top keeps its bare name); archives of a higher priority\n"
               "         override entries of lower ones; K scrambles the data lightly\n"
               "list     prints a header line, then one line per entry: name, size, offset and key\n"
               "extract  writes every entry below OUTDIR\n"
               "See kestpack(1).\n",
               stdout);
    return 0;
}

// Decimal or 0x-hexadecimal, the whole text, within max.
bool ParseNumber(const char* text, uint32_t max, uint32_t& out)
{
    // "0x1F" gives 31 and "31" gives the same. Empty text, a bare "0x", signs and spaces are
    // refused, and out is written only on success.
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text += 2;
    }
    if (!*text) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p)
    {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after every digit, so value stays small enough that the next multiplication
        // cannot overflow 64 bits, however long the text is.
        if (value > max) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

void PutU32(std::string& out, uint32_t v)
{
    // Lowest byte first, whatever the byte order of the machine: 203 becomes CB 00 00 00.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An entry name to write below the output folder: refused when it is absolute or could
// climb out of it ("..", separators '/' and '\' alike).
bool IsSafeEntryName(const std::string& name)
{
    // A colon could name a drive on Windows, and a zero byte would cut the name short once it is
    // used as a C string.
    if (name.empty() || name.find('\0') != std::string::npos || name.find(':') != std::string::npos ||
        name[0] == '/' || name[0] == '\\')
        return false;
    size_t start = 0;
    // Runs one step past the last character so that the final part is compared too. "a\..\b" is
    // refused for its middle part, while "a..b" passes because no whole part equals "..".
    for (size_t i = 0; i <= name.size(); ++i)
    {
        if (i == name.size() || name[i] == '/' || name[i] == '\\')
        {
            if (name.compare(start, i - start, "..") == 0) return false;
            start = i + 1;
        }
    }
    return true;
}

// '\' separators become '/', except a 0x5C that is the second byte of a double-byte character.
std::string ToNativePath(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // The string's own NUL ends it, so the pair test never reads past its end.
        if (SjisCharBytes(name.c_str() + i) == 2)
        {
            out += name[i];
            out += name[i + 1];
            ++i;
            continue;
        }
        out += name[i] == '\\' ? '/' : name[i];
    }
    return out;
}

struct sSource
{
    std::string name; // entry name with '\' separators
    fs::path path;
    // The size seen while listing. It goes into the table, and the copy loop later compares the
    // bytes it really read with it.
    uint64_t size = 0;
};

// The real place of path, links followed, lies below the real folder root.
bool LeadsInside(const fs::path& realRoot, const fs::path& path)
{
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec) return false;
    const fs::path rel = real.lexically_relative(realRoot);
    return !rel.empty() && *rel.begin() != "..";
}

int Create(const char* outPath, const char* dirPath, uint32_t priority, uint8_t key)
{
    std::error_code ec;
    fs::path root(dirPath);
    if (!fs::is_directory(root, ec))
    {
        std::fprintf(stderr, "kestpack: %s is not a folder\n", dirPath);
        return 1;
    }

    const fs::path realRoot = fs::canonical(root, ec);
    if (ec)
    {
        std::fprintf(stderr, "kestpack: cannot list %s: %s\n", Shown(dirPath).c_str(), ec.message().c_str());
        return 1;
    }

    // A game folder given for its data folder packs every name one folder too deep
    // (data\script\start.txt), and the game finds none of them: said, and packed as asked.
    if (fs::is_directory(root / "data", ec) && !fs::is_directory(root / "script", ec))
        std::fprintf(stderr,
                     "kestpack: warning: %s holds a folder data and no folder script; a game's "
                     "archive is packed from its data folder, or every name starts with data\\\n",
                     Shown(root.string()).c_str());

    std::vector<sSource> sources;
    fs::path out(outPath);
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec)
    {
        std::fprintf(stderr, "kestpack: cannot list %s: %s\n", dirPath, ec.message().c_str());
        return 1;
    }
    for (; it != end; it.increment(ec))
    {
        if (ec)
        {
            std::fprintf(stderr, "kestpack: cannot list %s: %s\n", dirPath, ec.message().c_str());
            return 1;
        }
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        // A link is packed as the file it names only while that file lies inside the folder:
        // one to a file of the player's elsewhere would publish it with the game.
        if (it->is_symlink(fileEc) && !LeadsInside(realRoot, it->path()))
        {
            std::string name = it->path().lexically_relative(root).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            std::fprintf(stderr, "kestpack: %s: leads out of %s; left out\n", Shown(name).c_str(),
                         Shown(dirPath).c_str());
            continue;
        }
        // The archive being written may lie inside the folder it packs.
        if (fs::exists(out, fileEc) && fs::equivalent(it->path(), out, fileEc)) continue;
        sSource s;
        s.path = it->path();
        s.name = it->path().lexically_relative(root).generic_string();
        std::replace(s.name.begin(), s.name.end(), '/', '\\');
        // Scripts name files in Shift-JIS: a name the folder spells in UTF-8 is stored in
        // Shift-JIS. A name that is no UTF-8 (already Shift-JIS) or has no Shift-JIS form keeps
        // its bytes.
        std::string sjis;
        if (mPlatform::Utf8ToSjis(s.name.c_str(), sjis)) s.name = sjis;
        s.size = it->file_size(fileEc);
        if (fileEc)
        {
            std::fprintf(stderr, "kestpack: cannot read %s: %s\n", Shown(s.path.string()).c_str(),
                         fileEc.message().c_str());
            return 1;
        }
        if (s.name.size() > kMaxName)
        {
            std::fprintf(stderr, "kestpack: entry name longer than %zu bytes: %s\n", kMaxName,
                         Shown(s.name).c_str());
            return 1;
        }
        sources.push_back(std::move(s));
    }
    std::sort(sources.begin(), sources.end(),
              [](const sSource& a, const sSource& b) { return a.name < b.name; });

    // Header and table first; the data follows in the same order.
    std::string head = "KESTPACK";
    PutU32(head, kVersion);
    PutU32(head, priority);
    PutU32(head, static_cast<uint32_t>(sources.size()));
    uint64_t tableEnd = 20;
    for (const sSource& s : sources)
        tableEnd += 10 + s.name.size();
    uint64_t offset = tableEnd;
    for (const sSource& s : sources)
    {
        if (offset + s.size > UINT32_MAX)
        {
            std::fprintf(stderr, "kestpack: the archive would pass 4 GiB at %s\n", Shown(s.name).c_str());
            return 1;
        }
        head += static_cast<char>(key);
        head += static_cast<char>(s.name.size());
        for (char c : s.name)
            head += static_cast<char>(static_cast<uint8_t>(c) ^ key);
        PutU32(head, static_cast<uint32_t>(offset));
        PutU32(head, static_cast<uint32_t>(s.size));
        offset += s.size;
    }

    // Written beside the target and renamed over it, so a failure leaves no half archive. A
    // folder that is not there is not made: a mistyped path would leave the archive anywhere.
    if (out.has_parent_path() && !fs::is_directory(out.parent_path(), ec))
    {
        std::fprintf(stderr, "kestpack: the folder %s does not exist; make it first\n",
                     Shown(out.parent_path().string()).c_str());
        return 1;
    }
    std::string temp = std::string(outPath) + ".part";
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        std::fprintf(stderr, "kestpack: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
        return 1;
    }
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<char> chunk(kChunk);
    for (const sSource& s : sources)
    {
        std::ifstream in(s.path, std::ios::binary);
        uint64_t copied = 0;
        while (in)
        {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            std::streamsize got = in.gcount();
            if (got <= 0) break;
            for (std::streamsize i = 0; i < got; ++i)
                chunk[static_cast<size_t>(i)] =
                    static_cast<char>(static_cast<uint8_t>(chunk[static_cast<size_t>(i)]) ^ key);
            file.write(chunk.data(), got);
            copied += static_cast<uint64_t>(got);
        }
        // The table already holds the size seen when listing; a file that changed meanwhile
        // would shift every entry after it.
        if (in.bad() || copied != s.size)
        {
            std::fprintf(stderr, "kestpack: %s changed or could not be read while packing\n",
                         Shown(s.path.string()).c_str());
            file.close();
            fs::remove(temp, ec);
            return 1;
        }
    }
    file.close();
    if (!file)
    {
        std::fprintf(stderr, "kestpack: cannot write %s\n", temp.c_str());
        fs::remove(temp, ec);
        return 1;
    }
    fs::rename(temp, out, ec);
    if (ec)
    {
        std::fprintf(stderr, "kestpack: cannot write %s: %s\n", outPath, ec.message().c_str());
        fs::remove(temp, ec);
        return 1;
    }
    return 0;
}

// Opens an archive and reads its table. It fails when the file cannot be opened or no entry could
// be read from a damaged table. With damage further on it returns true and sets complete to false,
// so the entries before the damage can still be used.
bool OpenTable(const char* archivePath, mPlatform::cReadFile& file, std::vector<sArchiveTableEntry>& entries,
               bool& complete)
{
    if (!file.Open(archivePath))
    {
        std::fprintf(stderr, "kestpack: cannot open %s\n", archivePath);
        return false;
    }
    uint32_t priority = 0;
    complete = ReadArchiveTable(file, priority, entries);
    // A complete table with no entries passes: that is an empty archive, not an error.
    if (!complete && entries.empty())
    {
        std::fprintf(stderr,
                     "kestpack: %s is not a KESTPACK archive of version %u, or its table is damaged\n",
                     archivePath, kVersion);
        return false;
    }
    if (!complete)
        std::fprintf(stderr, "kestpack: %s: the table is damaged after entry %zu\n", archivePath,
                     entries.size());
    return true;
}

int List(const char* archivePath)
{
    mPlatform::cReadFile file;
    std::vector<sArchiveTableEntry> entries;
    bool complete = false;
    if (!OpenTable(archivePath, file, entries, complete)) return 1;
    // Tab-separated columns under their labels: a reader finds them by name, a script by position.
    std::printf("name\tsize\toffset\tkey\n");
    for (const sArchiveTableEntry& e : entries)
        std::printf("%s\t%u\t%u\t0x%02X\n", Shown(e.name).c_str(), e.size, e.offset,
                    static_cast<unsigned>(e.key));
    return complete ? 0 : 1;
}

// Copies one entry's data, descrambled, to relative below outDir.
bool ExtractEntry(mPlatform::cReadFile& archive, const sArchiveTableEntry& e, const char* outDir,
                  const std::string& relative)
{
    if (static_cast<uint64_t>(e.offset) + e.size > archive.Size() || !archive.Seek(e.offset))
    {
        std::fprintf(stderr, "kestpack: %s: its data lies past the end of the archive; skipped\n",
                     Shown(e.name).c_str());
        return false;
    }
    // The folders on the way and the file, made beneath the output folder without following a
    // link: an entry never lands outside it, whatever the folder held before.
    mPlatform::cWriteFile out;
    const mPlatform::eBeneath created = out.CreateBeneath(outDir, relative.c_str());
    if (created != mPlatform::eBeneath::Opened)
    {
        std::fprintf(stderr, "kestpack: %s: %s; skipped\n", Shown(e.name).c_str(),
                     created == mPlatform::eBeneath::Outside      ? "a symbolic link lies on its way"
                     : created == mPlatform::eBeneath::NotRegular ? "a folder has its name"
                                                                  : "it cannot be written");
        return false;
    }
    std::vector<uint8_t> chunk(std::min<size_t>(kChunk, e.size));
    uint32_t left = e.size;
    bool written = true;
    while (left > 0 && written)
    {
        size_t want = std::min<size_t>(left, chunk.size());
        size_t got = 0;
        if (!archive.Read(chunk.data(), want, &got) || got != want)
        {
            std::fprintf(stderr, "kestpack: cannot read the data of %s\n", Shown(e.name).c_str());
            return false;
        }
        for (size_t i = 0; i < got; ++i)
            chunk[i] ^= e.key;
        written = out.Write(chunk.data(), got);
        left -= static_cast<uint32_t>(got);
    }
    if (!out.Close() || !written)
    {
        std::fprintf(stderr, "kestpack: cannot write %s\n", Shown(relative).c_str());
        return false;
    }
    return true;
}

int Extract(const char* archivePath, const char* outDir)
{
    mPlatform::cReadFile file;
    std::vector<sArchiveTableEntry> entries;
    bool complete = false;
    if (!OpenTable(archivePath, file, entries, complete)) return 1;
    bool allWritten = complete;
    // The output folder is the caller's choice and is made when missing; what lies below it is
    // made by the entries alone.
    const std::string root = outDir;
    for (size_t slash = root.find('/', 1); slash != std::string::npos; slash = root.find('/', slash + 1))
        mPlatform::MakeDirectory(root.substr(0, slash).c_str());
    mPlatform::MakeDirectory(outDir);
    for (const sArchiveTableEntry& e : entries)
    {
        if (!IsSafeEntryName(e.name))
        {
            std::fprintf(stderr,
                         "kestpack: refusing the entry name %s: it is absolute or climbs out with \"..\"\n",
                         Shown(e.name).c_str());
            allWritten = false;
            continue;
        }
        if (!ExtractEntry(file, e, outDir, ToNativePath(e.name))) allWritten = false;
    }
    return allWritten ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if ((command == "--help" || command == "-h") && argc == 2) return Help();
    if (command == "--version" && argc == 2)
    {
        std::printf("kestpack %s\n", KESTRUNE_VERSION);
        return 0;
    }
    if (command == "create")
    {
        if (argc < 4) return Usage();
        uint32_t priority = 0;
        uint32_t key = 0;
        for (int i = 4; i < argc; i += 2)
        {
            std::string option = argv[i];
            if (i + 1 >= argc) return Usage();
            if (option == "--priority")
            {
                if (!ParseNumber(argv[i + 1], UINT32_MAX, priority)) return Usage();
            }
            else if (option == "--key")
            {
                if (!ParseNumber(argv[i + 1], 255, key)) return Usage();
            }
            else
                return Usage();
        }
        return Create(argv[2], argv[3], priority, static_cast<uint8_t>(key));
    }
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
    return Usage();
}
