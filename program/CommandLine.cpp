/*
 * Turns the program's arguments into one sCommandLine and supplies the texts that RunProgram
 * prints for help, version and misuse. Parsing runs in two passes: a loop collects flags, file
 * names and the folder, then a chain of checks on the combination settles the command. Nothing is
 * printed and no file is touched here; a fault travels back as Misuse with its message in error.
 */
#include "program/CommandLine.h"

#include <cstring>

#ifndef KESTRUNE_VERSION
// Used only when the build defines no version; VersionText then gives "kestrune 0".
#define KESTRUNE_VERSION "0"
#endif

// Stops at the first fault met in the loop, so error holds a single message. When no check sets a
// command, the one sCommandLine starts with stands.
sCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    sCommandLine line;
    bool optionsEnded = false;
    bool haveFolder = false;
    bool lint = false, headless = false, makeNew = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        // A lone "-" is taken as a folder name, and so is whatever follows "--": "-- -demo" gives
        // the folder "-demo".
        if (!optionsEnded && arg[0] == '-' && arg[1] != '\0')
        {
            if (std::strcmp(arg, "--") == 0)
            {
                optionsEnded = true;
                continue;
            }
            // Returns at once, so help wins over whatever follows it and over bad combinations:
            // "--lint --watch --help" shows the help, while "--bogus --help" has already ended as
            // Misuse.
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
            if (std::strcmp(arg, "--lint") == 0)
            {
                lint = true;
                continue;
            }
            if (std::strcmp(arg, "--watch") == 0)
            {
                line.watch = true;
                continue;
            }
            if (std::strcmp(arg, "--new") == 0)
            {
                makeNew = true;
                continue;
            }
            if (std::strcmp(arg, "--headless") == 0)
            {
                headless = true;
                continue;
            }
            if (std::strcmp(arg, "--play") == 0 || std::strcmp(arg, "--shots") == 0)
            {
                // The two names first differ at index 2: 'p' in "--play", 's' in "--shots".
                const bool play = arg[2] == 'p';
                // An empty value is refused because the checks after the loop read an empty
                // eventsFile or shotFolder as "option not given".
                if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0])
                {
                    line.command = eCommand::Misuse;
                    line.error =
                        std::string("'") + arg + (play ? "' needs an events file" : "' needs a folder");
                    return line;
                }
                (play ? line.eventsFile : line.shotFolder) = argv[++i];
                continue;
            }
            line.command = eCommand::Misuse;
            line.error = std::string("unknown option '") + arg + "'";
            return line;
        }
        // Tests the flag, not the name, so an empty first folder still counts as given.
        if (haveFolder)
        {
            line.command = eCommand::Misuse;
            line.error = "only one game folder can be given";
            return line;
        }
        line.gameFolder = arg;
        haveFolder = true;
    }
    // RunProgram takes an empty gameFolder to mean that none was named and may look elsewhere for
    // a game; an explicit "" must therefore not get through.
    if (haveFolder && line.gameFolder.empty())
    {
        line.command = eCommand::Misuse;
        line.error = "the game folder is an empty name";
        return line;
    }
    const bool play = !line.eventsFile.empty();
    // The order of this chain decides which message a mixed line gets: "--watch --new x" is
    // reported as a fault of '--watch'.
    if (line.watch && (makeNew || lint || headless || play || !line.shotFolder.empty()))
    {
        line.command = eCommand::Misuse;
        line.error = "'--watch' takes only a game folder";
    }
    else if (makeNew)
    {
        // Misuse is the starting assumption; only the last branch, with a folder and no other
        // mode, replaces it with New.
        line.command = eCommand::Misuse;
        if (lint || headless || play || !line.shotFolder.empty())
            line.error = "'--new' takes only the folder of the new game";
        else if (!haveFolder)
            line.error = "'--new' needs the folder of the new game";
        else
            line.command = eCommand::New;
    }
    else if (lint && (headless || play || !line.shotFolder.empty()))
    {
        line.command = eCommand::Misuse;
        line.error = "'--lint' takes only a game folder";
    }
    else if (lint)
        line.command = eCommand::Lint;
    else if (headless != play)
    {
        // Reached when exactly one of the pair is present; both together or neither pass on.
        line.command = eCommand::Misuse;
        line.error = headless ? "'--headless' needs '--play EVENTS'" : "'--play' needs '--headless'";
    }
    else if (!line.shotFolder.empty() && !play)
    {
        // Here headless equals play, so a missing play means both are absent: "--shots d" alone
        // ends here, "--headless --shots d" in the branch before.
        line.command = eCommand::Misuse;
        line.error = "'--shots' belongs to '--headless --play'";
    }
    else if (play)
        line.command = eCommand::Play;
    return line;
}

std::string UsageText()
{
    // Adjacent literals join into one string, so each line carries its own "\n". The options are
    // listed by hand: a change in the parser needs one here too.
    return "Usage: kestrune [GAME_FOLDER]\n"
           "       kestrune --lint [GAME_FOLDER]\n"
           "       kestrune --headless --play EVENTS [--shots DIR] [GAME_FOLDER]\n"
           "       kestrune --new FOLDER\n"
           "       kestrune --watch [GAME_FOLDER]\n"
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
           "For game makers:\n"
           "  kestrune --lint [GAME_FOLDER]\n"
           "      check the game's scripts and the files they name; prints one line per fault\n"
           "      as file:line: level: message and exits 1 when there is an error\n"
           "  kestrune --headless --play EVENTS [--shots DIR] [GAME_FOLDER]\n"
           "      play the game without a window on a virtual clock, from a file of timed\n"
           "      events (\"1500 click\", \"2000 key Return\", \"3000 shot title.png\",\n"
           "      \"9000 quit\"); writes the screenshots into DIR and prints the text lines\n"
           "      shown. The same events give the same pictures on every run.\n"
           "  kestrune --new FOLDER\n"
           "      write a small game that runs at once into FOLDER/data: info.txt, flags.txt,\n"
           "      a start script and every system picture; the manual making-games.md\n"
           "      starts from it\n"
           "  kestrune --watch [GAME_FOLDER]\n"
           "      play the game and, whenever a loose file of its data folder changes, read\n"
           "      the files again and replay the page being read; Shift+R does it by hand\n"
           "\n"
           "Keys: Alt+Return switches between window and full screen, Alt+S between smooth\n"
           "and sharp scaling of the picture. See kestrune(6) for the rest.\n";
}

std::string VersionText()
{
    // The std::string on the left makes + join text; two bare literals cannot be added.
    return std::string("kestrune ") + KESTRUNE_VERSION + "\n";
}
