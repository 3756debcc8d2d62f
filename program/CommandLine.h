// The program's command line: "kestrune [GAME_FOLDER]", "--help" and "--version"; for game
// makers "--lint [GAME_FOLDER]", "--headless --play EVENTS [--shots DIR] [GAME_FOLDER]" and
// "--new FOLDER" and "--watch [GAME_FOLDER]".
#pragma once

#include <string>

enum class eCommand
{
    Run,     // play the game in gameFolder, or beside the program when it is empty
    Help,    // print the usage on standard output, exit 0
    Version, // print the version on standard output, exit 0
    Misuse,  // print error and the usage on standard error, exit kExitUsage
    Lint,    // check the game's scripts and print what is wrong, exit 1 on an error
    Play,    // play the game headless from an events file
    New,     // write a small new game into gameFolder
};

struct sCommandLine
{
    eCommand command = eCommand::Run;
    std::string gameFolder;
    std::string eventsFile; // Play
    std::string shotFolder; // Play: where screenshots go; empty: none are written
    std::string error;      // Misuse: what was wrong, UTF-8
    bool watch = false;     // Run: reload the page when a loose file of the data folder changes
};

// Exit codes of the program: a game that ran (or a second start that left) exits 0.
constexpr int kExitNoGame = 1; // the game folder is missing or holds no game
constexpr int kExitUsage = 2;  // an unknown option or too many arguments

sCommandLine ParseCommandLine(int argc, const char* const* argv);

// The texts printed for --help and --version, UTF-8 with line ends.
std::string UsageText();
std::string VersionText();
