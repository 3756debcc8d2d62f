#include "res/File.h"

#include "res/Bytes.h"
#include "res/Log.h"
#include "res/Archive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A request path (folder, backslash and name inside the game) fits 259 characters. The data
// folder it is joined to may be as long as the operating system allows.
constexpr size_t kMaxPath = 259;

std::string dataFolder = "./data/";
bool dataFolderChosen = false;

// The reasons of the log entries (Shift-JIS).
// clang-format off
const char* const kCannotOpenFile = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xC8\x82\xA2"; // ファイルを開けない
const char* const kCannotOpenArchive = "\x83" "A\x81[\x83J\x83" "C\x83u\x82\xF0\x8AJ\x82\xAF\x82\xC8\x82\xA2"; // アーカイブを開けない
const char* const kArchiveDataError = "\x83" "A\x81[\x83J\x83" "C\x83u\x83" "f\x81[\x83^\x82\xCC\x83G\x83\x89\x81["; // アーカイブデータのエラー
const char* const kReadFailed = "\x93\xC7\x82\xDD\x82\xB1\x82\xDD\x8E\xB8\x94s"; // 読みこみ失敗
const char* const kOutsideFolder = "\x83t\x83H\x83\x8B\x83_\x82\xCC\x8AO\x82\xF0\x8Ew\x82\xB5\x82\xC4\x82\xA2\x82\xE9"; // フォルダの外を指している
const char* const kNotRegularFile = "\x92\xCA\x8F\xED\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xCD\x82\xC8\x82\xA2"; // 通常のファイルではない
const char* const kTooLarge = "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xE5\x82\xAB\x82\xB7\x82\xAC\x82\xE9"; // ファイルが大きすぎる
// clang-format on

// The reason for a refused open beneath the data folder; fallback for a plain failure.
const char* RefusalReason(mPlatform::eBeneath why, const char* fallback)
{
    if (why == mPlatform::eBeneath::Outside) return kOutsideFolder;
    if (why == mPlatform::eBeneath::NotRegular) return kNotRegularFile;
    return fallback;
}

// One file error: four lines (file, reason, path, size); the log adds the closing line end.
void LogFileError(const char* reason, const char* path, uint32_t size)
{
    // clang-format off
    LogMessage("%s\n\t%s%s\n\t%s%s\n\t%s%u\n",
               "\x83t\x83@\x83" "C\x83\x8B:",                                    // ファイル:
               "\x81@\x81@\x83G\x83\x89\x81[\x93\xE0\x97" "e:",                  // 　　エラー内容:
               reason ? reason : "\x81H\x81H\x81H",                              // ？？？
               "\x81@\x81@\x83t\x83@\x83" "C\x83\x8B\x96\xBC:",                  // 　　ファイル名:
               path,
               "\x83t\x83@\x83" "C\x83\x8B\x83T\x83" "C\x83Y:",                  // ファイルサイズ:
               static_cast<unsigned>(size));
    // clang-format on
}

// A name that names its own location instead of one below the data folder.
bool IsAbsoluteName(const char* name)
{
    return std::strchr(name, ':') || name[0] == '/' || name[0] == '\\';
}

// Paths that could reach outside the data folder. Separators are taken to be both '/' and
// '\' regardless of double-byte characters: refusing too much is the safe side here.
bool LeavesDataFolder(const char* path)
{
    if (IsAbsoluteName(path)) return true;
    const char* start = path;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
            if (*p == 0) return false;
            start = p + 1;
        }
    }
}

// The request path as a native relative path: '\' separators become '/', but a 0x5C that
// is the second byte of a double-byte character is part of the name and stays.
std::string ToNativePath(const char* path)
{
    std::string out;
    for (const auto* p = reinterpret_cast<const uint8_t*>(path); *p; ++p)
    {
        if (SjisCharBytes(reinterpret_cast<const char*>(p)) == 2)
        {
            out += static_cast<char>(p[0]);
            out += static_cast<char>(p[1]);
            ++p;
            continue;
        }
        out += *p == '\\' ? '/' : static_cast<char>(*p);
    }
    return out;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && EqualsNoCase(a.data(), b.data(), a.size());
}

} // namespace

// Game data shipped loose may spell its names with capitals while requests are folded to
// small letters. When several names match, the smallest by bytes is taken so the choice does
// not depend on the listing's order.
bool FindIgnoringCase(const std::string& base, const std::string& rel, std::string& found)
{
    std::string current = base;
    size_t start = 0;
    while (start <= rel.size())
    {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        std::string part = rel.substr(start, end - start);
        bool last = end == rel.size();
        start = end + 1;
        if (part.empty() || part == ".")
        {
            if (last) return false;
            continue;
        }

        std::vector<mPlatform::sDirEntry> items;
        if (!mPlatform::ListDirectory(current.c_str(), items)) return false;
        const std::string* best = nullptr;
        for (const mPlatform::sDirEntry& item : items)
        {
            // Folders on the way, a file at the end.
            if (item.isDirectory == last || !SameIgnoringCase(item.name, part)) continue;
            if (!best || item.name < *best) best = &item.name;
        }
        if (!best) return false;
        current += *best;
        if (last)
        {
            found = current;
            return true;
        }
        current += '/';
    }
    return false;
}
void LocateDataFolder()
{
    if (dataFolderChosen) return;
    std::string program;
    size_t slash = std::string::npos;
    if (mPlatform::GetProgramPath(program)) slash = program.rfind('/');
    if (slash != std::string::npos)
        dataFolder = program.substr(0, slash + 1) + "data/";
    else
        dataFolder = "./data/";
}

void SetDataFolder(const char* path)
{
    if (!path || !*path)
    {
        dataFolderChosen = false;
        LocateDataFolder();
        return;
    }
    dataFolder = path;
    if (dataFolder.back() != '/') dataFolder += '/';
    dataFolderChosen = true;
}

const char* DataFolder()
{
    return dataFolder.c_str();
}

bool cFile::Open(const char* folder, const char* name)
{
    Close();
    if (!name || !*name) return false;

    // A name with a location of its own ignores the folder.
    std::string request = name;
    if (folder && *folder && !IsAbsoluteName(name)) request = std::string(folder) + '\\' + name;
    // Before folding: a letter-like second byte of a double-byte character stays as written.
    const std::string asWritten = request;
    LowerAsciiInPlace(request);
    size_t kept = std::min(request.size(), sizeof path - 1);
    std::memcpy(path, request.data(), kept);
    path[kept] = 0;
    if (request.size() > kMaxPath)
    {
        LogFileError(kCannotOpenFile, path, size);
        return false;
    }

    if (const cPathNode* node = FindEntry(path))
    {
        // The archive too opens beneath the data folder: a link to one elsewhere is refused.
        const mPlatform::eBeneath opened =
            handle.OpenBeneath(dataFolder.c_str(), node->archive.Name().c_str());
        if (opened != mPlatform::eBeneath::Opened)
        {
            LogFileError(RefusalReason(opened, kCannotOpenArchive), path, size);
            return false;
        }
        size = node->size;
        key = node->key;
        // The entry must lie inside the archive as it is now: an entry running past the end
        // would hand the caller fewer bytes than its size promises.
        if (static_cast<uint64_t>(node->offset) + node->size > handle.Size() || !handle.Seek(node->offset))
        {
            LogFileError(kArchiveDataError, path, size);
            handle.Close();
            size = 0;
            key = 0;
            return false;
        }
        return true;
    }

    // Loose files stay below the data folder whatever the request says.
    if (LeavesDataFolder(path))
    {
        LogFileError(kCannotOpenFile, path, size);
        return false;
    }
    // Opened beneath the data folder: a link may lead anywhere inside the game, never out of
    // it, and only a regular file is read (a FIFO would block the open for good).
    std::string relative = ToNativePath(path);
    mPlatform::eBeneath why = handle.OpenBeneath(dataFolder.c_str(), relative.c_str());
    if (why == mPlatform::eBeneath::Missing)
    {
        std::string found;
        if (FindIgnoringCase(dataFolder, relative, found))
            why = handle.OpenBeneath(dataFolder.c_str(), found.c_str() + dataFolder.size());
    }
    // A maker on Linux names loose files in UTF-8 while the scripts name them in Shift-JIS:
    // the name's UTF-8 form is looked up after its Shift-JIS bytes.
    std::string utf8;
    if (why == mPlatform::eBeneath::Missing &&
        mPlatform::SjisToUtf8(ToNativePath(asWritten.c_str()).c_str(), utf8) && utf8 != relative)
    {
        why = handle.OpenBeneath(dataFolder.c_str(), utf8.c_str());
        std::string found;
        if (why == mPlatform::eBeneath::Missing && FindIgnoringCase(dataFolder, utf8, found))
            why = handle.OpenBeneath(dataFolder.c_str(), found.c_str() + dataFolder.size());
    }
    bool opened = why == mPlatform::eBeneath::Opened;
    // The size field is 32 bits wide; a larger file cannot be served whole.
    if (opened && handle.Size() > UINT32_MAX)
    {
        handle.Close();
        opened = false;
    }
    if (!opened)
    {
        LogFileError(RefusalReason(why, kCannotOpenFile), path, size);
        return false;
    }
    size = static_cast<uint32_t>(handle.Size());
    key = 0;
    return true;
}

bool cFile::Read(void* buffer, uint32_t length)
{
    if (!handle.IsOpen() || !buffer || length == 0) return false;
    size_t got = 0;
    if (!handle.Read(buffer, length, &got))
    {
        LogFileError(kReadFailed, path, size);
        return false;
    }
    // Every byte is scrambled alike, so pieces of any size descramble the same way.
    if (key != 0)
    {
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < got; ++i)
            bytes[i] ^= key;
    }
    return true;
}

bool cFile::FitsWhole(uint32_t limit)
{
    if (size <= limit) return true;
    LogFileError(kTooLarge, path, size);
    Close();
    return false;
}

void cFile::Close()
{
    handle.Close();
    path[0] = 0;
    size = 0;
    key = 0;
}
