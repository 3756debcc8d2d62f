// Where a game's files are: the data folder it is read from, and the folders the program
// writes to for it (saves, the debug log, the single-instance lock).
//
// Started without a folder, the game is the one beside the program and everything goes where
// it always went: "data" and "save" beside the program, "debug.txt" in the current directory,
// the lock in the user's runtime directory. A game given by its folder reads GAME/data (or
// GAME itself when the archives or "script" sit at its top, as copied off a disc). When a
// place cannot be written (an installed or read-only game, a read-only working directory)
// the user's XDG folders stand in, under "kestrune/<game>".
#pragma once

#include <string>

struct sGameFolders
{
    std::string gameFolder; // the game's folder, no trailing '/'
    std::string dataFolder; // ends in '/'
    std::string gameName;   // a stable name for the game, made from its folder's name
    std::string saveFolder; // ends in '/'
    std::string logPath;    // "debug.txt", or a full path
    std::string lockFolder; // empty: the temporary folder
    std::string lockName;   // the lock file's name without ".lock"
};

enum class eGameSearch
{
    Found,
    MissingFolder, // the given folder does not exist
    NoGame,        // the data folder holds neither an archive nor "script\start.txt"
};

// Finds the game's folder and its data folder: given is the command line's folder, or empty
// for the game beside the program. The data folder is filled in also when no game is found,
// so that the message can name the folder that was searched.
eGameSearch FindGame(const std::string& given, sGameFolders& folders);

// True when the folder holds an archive ("*.dat") or "script/start.txt", letter case ignored.
bool HoldsGame(const std::string& dataFolder);

// The game's stable name for the per-user folders: its folder's name, with characters that
// do not belong in a file name replaced; "game" when nothing is left.
std::string GameName(const std::string& gameFolder);

// Chooses the save folder, the log's place and the lock's place for a found game.
void ChooseWritableFolders(sGameFolders& folders);
