// The save folder beside the program and the scrambled whole-file store in it.
#include "res/SaveFolder.h"

#include "platform/Backend.h"
#include "platform/Files.h"
#include "res/Log.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The scramble's stream: one multiplier, addend and period for every file of the folder.
constexpr uint32_t kScrambleMultiplier = 1103515245u;
constexpr uint32_t kScrambleAddend = 12345u;
constexpr uint32_t kScramblePeriod = 24u;

const char* const kFallbackFolder = "./save/";

std::string saveFolder = kFallbackFolder;
// A folder chosen by SetSaveFolder outlives LocateSaveFolder, so that start-up code run by a
// test reads and writes in the test's folder.
bool folderPinned = false;

// Names come from the program itself ("savedata.%03d", "confdata.000", ...); refusing a
// separator keeps any slip from reaching outside the folder.
bool IsPlainName(const char* name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// A temporary file of the store's replacing write: one of the store's own names, ".tmp" and
// six characters; or one of a slot's save ("savedata." with three characters, ".tmp" and
// anything after it). Files the player put in the folder are never matched.
bool IsStoreTemporary(const std::string& name)
{
    if (name.size() > 16 && name.compare(0, 9, "savedata.") == 0 && name.compare(12, 4, ".tmp") == 0)
        return true;
    const size_t tmp = name.rfind(".tmp");
    if (tmp == std::string::npos || name.size() != tmp + 10) return false;
    const std::string base = name.substr(0, tmp);
    if (base == "confdata.000" || base == "flagdata.000" || base == "flagdata.001" ||
        base == "readdata.000" || base == "window.000")
        return true;
    // savedata.000 .. savedata.999
    return base.size() == 12 && base.compare(0, 9, "savedata.") == 0 &&
           std::all_of(base.begin() + 9, base.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Opens a file of the save folder beneath it. A FIFO, a device or a link out of the folder in
// a save file's place is passed over like a missing file, with a log entry.
bool OpenInSaveFolder(mPlatform::cReadFile& file, const char* name)
{
    const mPlatform::eBeneath why = file.OpenBeneath(saveFolder.c_str(), name);
    if (why == mPlatform::eBeneath::NotRegular)
        LogMessage("save folder: %s is not a regular file; passed over", name);
    else if (why == mPlatform::eBeneath::Outside)
        LogMessage("save folder: %s leads outside the save folder; passed over", name);
    return why == mPlatform::eBeneath::Opened;
}

// Files written paced: the last time each was written, and the content still to write when
// a newer one came too soon after.
struct sPacedFile
{
    std::string name;
    uint32_t writtenAt = 0;
    bool pending = false;
    std::vector<uint8_t> bytes;
    uint32_t gapMs = kPacedWriteGapMs;
};
std::vector<sPacedFile> pacedFiles;

sPacedFile* FindPaced(const char* name)
{
    for (sPacedFile& f : pacedFiles)
        if (f.name == name) return &f;
    return nullptr;
}

bool WritePendingNow(sPacedFile& f)
{
    f.pending = false;
    f.writtenAt = mPlatform::GetTicks();
    std::vector<uint8_t> bytes;
    bytes.swap(f.bytes);
    return WriteSaveFolderFile(f.name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                               eSaveFlush::No);
}

// What is read, listed or replaced by name meets the newest content first.
void SettlePending(const char* name)
{
    sPacedFile* f = FindPaced(name);
    if (f && f->pending) WritePendingNow(*f);
}

} // namespace

void LocateSaveFolder()
{
    if (folderPinned) return;
    FlushPacedWrites(true);
    std::string program;
    if (mPlatform::GetProgramPath(program))
    {
        size_t slash = program.find_last_of('/');
        if (slash != std::string::npos)
        {
            saveFolder = program.substr(0, slash + 1) + "save/";
            return;
        }
    }
    saveFolder = kFallbackFolder;
}

void SetSaveFolder(const char* path)
{
    if (!path || !*path)
    {
        folderPinned = false;
        LocateSaveFolder();
        return;
    }
    FlushPacedWrites(true);
    folderPinned = true;
    saveFolder = path;
    if (saveFolder.back() != '/') saveFolder += '/';
}

const char* SaveFolder()
{
    return saveFolder.c_str();
}

void ScrambleBlock(void* data, uint32_t length)
{
    if (!data) return;
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < length; ++i)
    {
        uint32_t value = i * kScrambleMultiplier + kScrambleAddend;
        bytes[i] ^= static_cast<uint8_t>(value >> (i % kScramblePeriod));
    }
}

bool WriteSaveFolderFile(const char* name, void* data, uint32_t length, eSaveFlush flush)
{
    if (!IsPlainName(name) || (!data && length > 0)) return false;
    // A direct write is the newest content: a paced copy waiting for its turn is dropped.
    if (sPacedFile* f = FindPaced(name))
    {
        f->pending = false;
        f->bytes.clear();
    }
    std::string path = saveFolder + name;

    // A folder that cannot be made shows up as the write failing below.
    mPlatform::MakeDirectory(saveFolder.c_str());

    // The new content goes to a temporary file renamed over the old one, so a failed write
    // leaves the previous file whole. The caller's bytes are restored whatever happens.
    ScrambleBlock(data, length);
    bool ok = mPlatform::WriteFileReplacing(path.c_str(), data, length,
                                            flush == eSaveFlush::Yes ? mPlatform::eFileWrite::Durable
                                                                     : mPlatform::eFileWrite::Replaced);
    ScrambleBlock(data, length);
    return ok;
}

bool ReadSaveFolderFile(const char* name, void* buffer, uint32_t length)
{
    if (!IsPlainName(name) || (!buffer && length > 0)) return false;
    SettlePending(name);
    mPlatform::cReadFile file;
    if (!OpenInSaveFolder(file, name)) return false;

    // Read into a scratch copy so that an error part-way leaves the caller's buffer as it was.
    std::vector<uint8_t> scratch(length);
    size_t got = 0;
    if (!file.Read(scratch.data(), length, &got)) return false;
    file.Close();
    ScrambleBlock(scratch.data(), static_cast<uint32_t>(got));
    if (got > 0) std::memcpy(buffer, scratch.data(), got);
    return true;
}

bool SaveFolderFileExists(const char* name)
{
    if (IsPlainName(name)) SettlePending(name);
    return IsPlainName(name) && mPlatform::PathExists((saveFolder + name).c_str());
}

bool SaveFolderFileSize(const char* name, uint64_t& size)
{
    size = 0;
    if (!IsPlainName(name)) return false;
    SettlePending(name);
    return mPlatform::FileSize((saveFolder + name).c_str(), size);
}

void RemoveStaleTemporaries()
{
    FlushPacedWrites(true);
    std::vector<mPlatform::sDirEntry> items;
    if (!mPlatform::ListDirectory(saveFolder.c_str(), items)) return;
    for (const mPlatform::sDirEntry& item : items)
    {
        if (!item.isDirectory && IsStoreTemporary(item.name))
            mPlatform::RemoveFile((saveFolder + item.name).c_str());
    }
}

bool WriteSaveFolderBytes(const char* name, const void* data, uint32_t length)
{
    if (!IsPlainName(name) || (!data && length > 0)) return false;
    mPlatform::MakeDirectory(saveFolder.c_str());
    return mPlatform::WriteFileReplacing((saveFolder + name).c_str(), data, length);
}

bool ReadSaveFolderBytes(const char* name, void* buffer, uint32_t length, uint32_t* got)
{
    if (got) *got = 0;
    if (!IsPlainName(name) || (!buffer && length > 0)) return false;
    mPlatform::cReadFile file;
    if (!OpenInSaveFolder(file, name)) return false;
    size_t total = 0;
    if (!file.Read(buffer, length, &total)) return false;
    if (got) *got = static_cast<uint32_t>(total);
    return true;
}

bool WritePacedSaveFolderFile(const char* name, const void* data, uint32_t length, uint32_t gapMs)
{
    if (!IsPlainName(name) || (!data && length > 0)) return false;
    sPacedFile* f = FindPaced(name);
    const uint32_t now = mPlatform::GetTicks();
    if (f) f->gapMs = gapMs;
    if (f && now - f->writtenAt < gapMs)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        f->bytes.assign(bytes, bytes + length);
        f->pending = true;
        return true;
    }
    if (!f)
    {
        pacedFiles.push_back(sPacedFile{name, 0, false, {}, gapMs});
        f = &pacedFiles.back();
    }
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    const bool ok = WriteSaveFolderFile(name, copy.data(), length, eSaveFlush::No);
    f->writtenAt = now;
    return ok;
}

bool FlushPacedWrites(bool all)
{
    bool ok = true;
    const uint32_t now = mPlatform::GetTicks();
    for (sPacedFile& f : pacedFiles)
        if (f.pending && (all || now - f.writtenAt >= f.gapMs)) ok = WritePendingNow(f) && ok;
    return ok;
}

void DropPacedWrites()
{
    pacedFiles.clear();
}
