/*
 * Turns the program's arguments into one command for the caller to act on, and builds the help and
 * version texts. The parser itself prints nothing: it returns a record holding the command, the
 * folder and an error text. Arguments are read from left to right, and the first one that asks for
 * help or the version, or is faulty, ends the parse.
 */
#include "app/CommandLine.h"

#include <cstring>

#ifndef KESTRUNE_VERSION
#define KESTRUNE_VERSION "0"
#endif

sCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    sCommandLine line;
    bool optionsEnded = false;
    bool haveFolder = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        // A lone "-" counts as a folder name, and so does an empty argument, whose first character
        // is already the terminator.
        if (!optionsEnded && arg[0] == '-' && arg[1] != '\0')
        {
            if (std::strcmp(arg, "--") == 0)
            {
                // From here on a leading dash is part of a name: "-- -demo" plays the folder
                // "-demo".
                optionsEnded = true;
                continue;
            }
            if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            {
                line.command = eCommand::Help;
                return line;
            }
            if (std::strcmp(arg, "--version") == 0)
            {
                line.command = eCommand::Version;
                return line;
            }
            line.command = eCommand::Misuse;
            line.error = std::string("unknown option '") + arg + "'";
            return line;
        }
        if (haveFolder)
        {
            line.command = eCommand::Misuse;
            line.error = "only one game folder can be given";
            return line;
        }
        line.gameFolder = arg;
        haveFolder = true;
    }
    // Checked only after the loop, so an empty name followed by --help still gives the help.
    // haveFolder tells an empty name from no folder at all.
    if (haveFolder && line.gameFolder.empty())
    {
        line.command = eCommand::Misuse;
        line.error = "the game folder is an empty name";
    }
    return line;
}

std::string UsageText()
{
    return "Usage: kestrune [GAME_FOLDER]\n"
           "Plays the visual novel in GAME_FOLDER: its archives (*.dat) and files are read from\n"
           "GAME_FOLDER/data, or from GAME_FOLDER itself when it holds them directly. Without a\n"
           "folder, the game in the folder \"data\" beside the program is played.\n"
           "\n"
           "Saves go to GAME_FOLDER/save when that can be written, else to\n"
           "$XDG_DATA_HOME/kestrune/<game>/save (~/.local/share by default).\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Keys: Alt+Return switches between window and full screen, Alt+S between smooth\n"
           "and sharp scaling of the picture. See kestrune(6) for the rest.\n";
}

std::string VersionText()
{
    return std::string("kestrune ") + KESTRUNE_VERSION + "\n";
}
