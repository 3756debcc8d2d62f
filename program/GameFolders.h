// Where a game's files are: the data folder it is read from, and the folders the program
// writes to for it (saves, the debug log, the single-instance lock).
//
// Started without a folder, the game is the one beside the program and everything goes where
// it always went: "data", "save" and "debug.txt" beside the program, the lock in the user's
// runtime directory. A game given by its folder reads GAME/data (or GAME itself when the
// archives or "script" sit at its top, as copied off a disc); its log goes to the user's
// state folder and its saves to the user's data folder, kept apart per game, unless a save
// folder already lies beside it. Nothing is ever written to the current directory.
#pragma once

#include <string>

struct sGameFolders
{
    std::string gameFolder; // the game's folder, no trailing '/'
    std::string dataFolder; // ends in '/'
    std::string gameName;   // a stable name for the game, made from its folder's name
    std::string saveFolder; // ends in '/'
    std::string logPath;    // the log's full path; empty: standard error
    std::string saveNote;   // why the save folder beside the game was not used, for the log
    bool given = false;     // the game was named on the command line
    std::string lockFolder; // empty: the temporary folder
    std::string lockName;   // the lock file's name without ".lock"
};

enum class eGameSearch
{
    Found,
    MissingFolder, // the given folder does not exist
    NoGame,        // the data folder holds neither an archive nor "script\start.txt"
    DataOutside,   // the data folder is a link to a place outside the game's folder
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

// The log's place, chosen before anything is read: beside the program for the game beside
// it (when that can be written), else $XDG_STATE_HOME/kestrune/<game>/debug.txt; empty when
// neither can be had (the log then goes to standard error).
void ChooseLogPlace(sGameFolders& folders);

// The short tag that keeps games of one folder name apart: a hash of the game's identity
// (its title and vendor), or of its real path when it has none.
std::string GameTag(const std::string& identity, const std::string& gameFolder);

// The single-instance lock's name and place (after the log's place): the user's runtime
// folder, else a save folder beside the game, else the log's folder; empty: the temporary one.
void ChooseLock(sGameFolders& folders);

// The save folder, once the game's identity is known. A save folder
// beside the game that exists is used as it is (if it can be written); a new one is made
// beside the program only for the game beside it, else in $XDG_DATA_HOME/kestrune/
// <game>-<tag>/save/. A link (or anything not a folder) in the save folder's place is never
// followed: saveNote then says so, and the per-user folder is used.
void ChooseSaveFolder(sGameFolders& folders, const std::string& identity);

// All three, in that order.
void ChooseWritableFolders(sGameFolders& folders, const std::string& identity = std::string());
