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
    folders.given = !given.empty();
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
    // Every file of the game is read beneath the data folder, so the data folder itself must not
    // be a link to somewhere else (the player's home, say).
    const std::string data = WithoutSlash(folders.dataFolder);
    std::string realData;
    if (!mPlatform::IsPlainFolder(data.c_str()) && mPlatform::RealPath(data.c_str(), realData) &&
        realData != folders.gameFolder &&
        realData.compare(0, folders.gameFolder.size() + 1, WithSlash(folders.gameFolder)) != 0)
        return eGameSearch::DataOutside;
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

std::string GameTag(const std::string& identity, const std::string& gameFolder)
{
    char tag[16];
    const uint64_t h = PathTag(identity.empty() ? gameFolder : identity);
    std::snprintf(tag, sizeof tag, "%08" PRIx32, static_cast<uint32_t>(h ^ (h >> 32)));
    return tag;
}

void ChooseLogPlace(sGameFolders& folders)
{
    folders.logPath.clear();
    // Started the old way the log lies beside the program, where the game's own files are.
    if (!folders.given)
    {
        const std::string beside = WithSlash(folders.gameFolder) + "debug.txt";
        const bool writable = mPlatform::PathExists(beside.c_str())
                                  ? mPlatform::IsWritable(beside.c_str())
                                  : mPlatform::IsWritable(folders.gameFolder.c_str());
        if (writable)
        {
            folders.logPath = beside;
            return;
        }
    }
    // A game given by its folder, or one beside a program that cannot be written: the
    // program's own folder for the player's state. Never the current folder, which may be the
    // player's home.
    std::string stateHome;
    if (mPlatform::GetUserFolder(mPlatform::eUserFolder::State, stateHome))
    {
        const std::string folder = WithSlash(stateHome) + "kestrune/" + folders.gameName + "/";
        if (UsableFolder(folder)) folders.logPath = folder + "debug.txt";
    }
}

// Earlier versions kept a game's per-user saves under the folder's name alone. The first game
// of that name to start with no saves of its own takes that folder over (renamed, so the saves
// are neither copied nor offered to a second game of the same name).
static void AdoptUntaggedSaves(sGameFolders& folders, const std::string& untagged, const std::string& tagged)
{
    if (mPlatform::PathExists(tagged.c_str()) || !mPlatform::IsPlainFolder(untagged.c_str())) return;
    const std::string parent = tagged.substr(0, tagged.rfind('/'));
    if (!mPlatform::MakeDirectories(parent.c_str())) return;
    if (mPlatform::RenameFile(untagged.c_str(), tagged.c_str()))
        folders.saveNote = "the saves of " + untagged + " moved to " + tagged;
}

void ChooseSaveFolder(sGameFolders& folders, const std::string& identity)
{
    folders.saveNote.clear();
    const std::string beside = WithSlash(folders.gameFolder) + "save/";
    const std::string besideName = WithoutSlash(beside);
    std::string perUser;
    std::string dataHome;
    if (mPlatform::GetUserFolder(mPlatform::eUserFolder::Data, dataHome))
        perUser = WithSlash(dataHome) + "kestrune/" + folders.gameName + "-" +
                  GameTag(identity, folders.gameFolder) + "/save/";

    // A link in the save folder's place could send every save anywhere: it is not followed.
    const bool besideIsLink =
        mPlatform::PathExists(besideName.c_str()) && !mPlatform::IsPlainFolder(besideName.c_str());
    bool useBeside = false;
    if (besideIsLink)
        folders.saveNote =
            "the save folder " + besideName + " is not a folder of its own (a link?); not followed";
    else if (mPlatform::IsDirectory(beside.c_str()))
        // Saves already there are used as they are, so none are lost.
        useBeside = mPlatform::IsWritable(beside.c_str());
    else
        // Only a game beside the program makes its save folder beside itself, as it always did;
        // a game given by its folder keeps its saves apart from it, so deleting or updating the
        // game never takes them along.
        useBeside = !folders.given && mPlatform::IsWritable(folders.gameFolder.c_str());
    if (besideIsLink && perUser.empty())
    {
        // Nowhere of the player's own to go: this run's saves live in a folder of their own.
        std::string temporary;
        if (mPlatform::MakeTemporaryDirectory(temporary)) folders.saveFolder = WithSlash(temporary);
    }
    else if (useBeside || perUser.empty())
        folders.saveFolder = beside;
    else
    {
        folders.saveFolder = perUser;
        AdoptUntaggedSaves(folders, WithSlash(dataHome) + "kestrune/" + folders.gameName + "/save",
                           WithoutSlash(perUser));
        mPlatform::MakeDirectories(perUser.c_str());
    }
    if (!folders.saveNote.empty() && !folders.saveFolder.empty())
        folders.saveNote += "; saves go to " + folders.saveFolder;
}

void ChooseLock(sGameFolders& folders)
{
    // One lock per game: the name carries the game's real path, so two games of the same
    // folder name do not turn each other away.
    char tag[24];
    std::snprintf(tag, sizeof tag, "%016" PRIx64, PathTag(folders.gameFolder));
    folders.lockName = std::string(kInstanceLockName) + "-" + folders.gameName + "-" + tag;
    folders.lockFolder.clear();
    // Taken before the game is read, so a second start touches nothing: the runtime folder,
    // else a save folder already beside the game, else the log's folder.
    const std::string beside = WithSlash(folders.gameFolder) + "save";
    std::string runtime;
    if (mPlatform::GetUserFolder(mPlatform::eUserFolder::Runtime, runtime) &&
        mPlatform::IsDirectory(runtime.c_str()))
        folders.lockFolder = runtime;
    else if (mPlatform::IsPlainFolder(beside.c_str()) && mPlatform::IsWritable(beside.c_str()))
        folders.lockFolder = beside;
    else if (const size_t slash = folders.logPath.rfind('/'); slash != std::string::npos && slash > 0)
        folders.lockFolder = folders.logPath.substr(0, slash);
}

void ChooseWritableFolders(sGameFolders& folders, const std::string& identity)
{
    ChooseLogPlace(folders);
    ChooseLock(folders);
    ChooseSaveFolder(folders, identity);
}
