// The save folder beside the program and the scrambled whole-file store in it.
#include "res/SaveFolder.h"

#include "platform/Platform.h"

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

} // namespace

void LocateSaveFolder()
{
    if (folderPinned) return;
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
    std::string path = saveFolder + name;

    mPlatform::cReadFile file;
    if (!file.Open(path.c_str())) return false;

    // Read into a scratch copy so that an error part-way leaves the caller's buffer as it was.
    std::vector<uint8_t> scratch(length);
    size_t got = 0;
    if (!file.Read(scratch.data(), length, &got)) return false;
    file.Close();
    ScrambleBlock(scratch.data(), static_cast<uint32_t>(got));
    if (got > 0) std::memcpy(buffer, scratch.data(), got);
    return true;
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
    if (!file.Open((saveFolder + name).c_str())) return false;
    size_t total = 0;
    if (!file.Read(buffer, length, &total)) return false;
    if (got) *got = static_cast<uint32_t>(total);
    return true;
}
