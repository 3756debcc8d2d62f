#include "program/GameFolders.h"

#include "platform/Files.h"
#include "res/Archive.h"
#include "res/Bytes.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The single-instance guard's name; each game's lock adds the game to it.
const char* const kInstanceLockName = "TAMBERLY";
// Longest game name kept, in bytes.
constexpr size_t kGameNameLimit = 64;

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The entry of a listing whose name matches, letter case ignored; null when none does.
const mPlatform::sDirEntry* FindNoCase(const std::vector<mPlatform::sDirEntry>& items, const char* name,
                                       bool directory)
{
    for (const mPlatform::sDirEntry& item : items)
        if (item.isDirectory == directory && EqualsNoCase(item.name.c_str(), name)) return &item;
    return nullptr;
}

// Does the folder look like a data folder: archives, or a "script" folder at its top?
bool LooksLikeDataFolder(const std::string& folder)
{
    std::vector<mPlatform::sDirEntry> items;
    if (!mPlatform::ListDirectory(folder.c_str(), items)) return false;
    for (const mPlatform::sDirEntry& item : items)
        if (!item.isDirectory && IsArchiveName(item.name.c_str())) return true;
    return FindNoCase(items, "script", true) != nullptr;
}

// 64-bit FNV-1a: a short, stable tag for a path.
uint64_t PathTag(const std::string& path)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : path)
    {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A folder the program may write into, made if missing; false when it cannot be.
bool UsableFolder(const std::string& folder)
{
    return mPlatform::MakeDirectories(folder.c_str()) && mPlatform::IsWritable(folder.c_str());
}

} // namespace

eGameSearch FindGame(const std::string& given, sGameFolders& folders)
{
    folders = sGameFolders{};
    if (given.empty())
    {
        // Beside the program, as LocateDataFolder finds it.
        std::string program;
        size_t slash = std::string::npos;
        if (mPlatform::GetProgramPath(program)) slash = program.rfind('/');
        folders.gameFolder = slash != std::string::npos ? WithoutSlash(program.substr(0, slash + 1)) : ".";
        folders.dataFolder = folders.gameFolder + "/data/";
        if (slash == std::string::npos) folders.dataFolder = "./data/";
    }
    else
    {
        std::string real;
        if (!mPlatform::IsDirectory(given.c_str()) || !mPlatform::RealPath(given.c_str(), real))
        {
            folders.gameFolder = WithoutSlash(given);
            folders.dataFolder = WithSlash(given);
            return eGameSearch::MissingFolder;
        }
        folders.gameFolder = WithoutSlash(real);
        std::string data = WithSlash(folders.gameFolder) + "data";
        // A folder copied off a disc is the data folder itself.
        if (!mPlatform::IsDirectory(data.c_str()) && LooksLikeDataFolder(folders.gameFolder))
            folders.dataFolder = WithSlash(folders.gameFolder);
        else
            folders.dataFolder = data + "/";
    }
    folders.gameName = GameName(folders.gameFolder);
    return HoldsGame(folders.dataFolder) ? eGameSearch::Found : eGameSearch::NoGame;
}

bool HoldsGame(const std::string& dataFolder)
{
    std::vector<mPlatform::sDirEntry> items;
    if (!mPlatform::ListDirectory(dataFolder.c_str(), items)) return false;
    for (const mPlatform::sDirEntry& item : items)
        if (!item.isDirectory && IsArchiveName(item.name.c_str())) return true;
    const mPlatform::sDirEntry* script = FindNoCase(items, "script", true);
    if (!script) return false;
    std::vector<mPlatform::sDirEntry> scripts;
    if (!mPlatform::ListDirectory((WithSlash(dataFolder) + script->name).c_str(), scripts)) return false;
    return FindNoCase(scripts, "start.txt", false) != nullptr;
}

std::string GameName(const std::string& gameFolder)
{
    std::string folder = WithoutSlash(gameFolder);
    size_t slash = folder.rfind('/');
    std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
    std::string name;
    for (unsigned char c : base)
    {
        if (name.size() >= kGameNameLimit)
        {
            // Never end inside a multi-byte character.
            while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
                name.pop_back();
            if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
            break;
        }
        bool plain = c >= 0x80 || (c > 0x20 && c < 0x7F && !std::strchr("\\/:*?\"<>|", c));
        name += plain ? static_cast<char>(c) : '_';
    }
    // A name never hides itself or climbs: no leading dot.
    if (!name.empty() && name[0] == '.') name[0] = '_';
    if (name.empty() || name.find_first_not_of('_') == std::string::npos) name = "game";
    return name;
}

void ChooseWritableFolders(sGameFolders& folders)
{
    std::string beside = WithSlash(folders.gameFolder) + "save/";
    std::string perUser;
    std::string dataHome, stateHome;
    if (mPlatform::GetUserFolder(mPlatform::eUserFolder::Data, dataHome))
        perUser = WithSlash(dataHome) + "kestrune/" + folders.gameName + "/save/";

    // Beside the game whenever that place can be written, so existing saves keep working.
    bool besideWritable = mPlatform::IsDirectory(beside.c_str())
                              ? mPlatform::IsWritable(beside.c_str())
                              : mPlatform::IsWritable(folders.gameFolder.c_str());
    if (besideWritable || perUser.empty())
        folders.saveFolder = beside;
    else
    {
        folders.saveFolder = perUser;
        mPlatform::MakeDirectories(perUser.c_str());
    }

    // The log goes to the current directory as it always did when an entry can be added there.
    folders.logPath = "debug.txt";
    bool logWritable = mPlatform::IsRegularFile("debug.txt") ? mPlatform::IsWritable("debug.txt")
                                                             : mPlatform::IsWritable(".");
    if (!logWritable && mPlatform::GetUserFolder(mPlatform::eUserFolder::State, stateHome))
    {
        std::string folder = WithSlash(stateHome) + "kestrune/" + folders.gameName + "/";
        if (UsableFolder(folder)) folders.logPath = folder + "debug.txt";
    }

    // One lock per game: the name carries the game's real path, so two games of the same
    // folder name do not turn each other away.
    char tag[24];
    std::snprintf(tag, sizeof tag, "%016" PRIx64, PathTag(folders.gameFolder));
    folders.lockName = std::string(kInstanceLockName) + "-" + folders.gameName + "-" + tag;
    std::string runtime;
    if (mPlatform::GetUserFolder(mPlatform::eUserFolder::Runtime, runtime) &&
        mPlatform::IsDirectory(runtime.c_str()))
        folders.lockFolder = runtime;
    else if (UsableFolder(folders.saveFolder))
        folders.lockFolder = WithoutSlash(folders.saveFolder);
}
