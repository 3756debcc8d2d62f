// Runs the real build/kestrune on a small game in a temporary folder.
//
//   cProgramRun run;
//   run.Pack(pack);                  // data/game.dat from a cArchiveWriter
//   run.Loose("script/x.txt", ...);  // or loose files under data/
//   int code = run.Start();          // dummy SDL drivers, working directory = run.Cwd()
//   run.Start(30, "", "'folder'");   // with arguments: a game given by its folder
//   run.DebugLog();                  // "debug.txt" beside the program, else in the state folder
//   run.UserSaves("game");           // the game's per-user save folder (relative to Temp())
#pragma once

#include "support/ArchiveWriter.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// The one folder "<game>-<tag>/save/" below dataHome's "kestrune" (tag: eight hexadecimal
// digits), as prefix + "kestrune/<game>-<tag>/save/"; empty when there is none or several.
inline std::string UserSaveFolder(const std::string& dataHome, const std::string& game,
                                  const std::string& prefix)
{
    std::error_code ec;
    std::string found;
    int count = 0;
    for (const auto& item : std::filesystem::directory_iterator(dataHome + "/kestrune", ec))
    {
        const std::string name = item.path().filename().string();
        if (name.size() == game.size() + 9 && name.compare(0, game.size() + 1, game + "-") == 0)
        {
            found = prefix + "kestrune/" + name + "/save/";
            ++count;
        }
    }
    return count == 1 ? found : std::string();
}

class cProgramRun
{
  public:
    // The program is copied (not linked), so it finds data/ and save/ beside the copy.
    cProgramRun()
    {
        std::filesystem::create_directories(temp / "game/data");
        std::filesystem::create_directories(temp / "cwd");
        std::filesystem::create_directories(temp / "run");
        std::filesystem::copy_file(KESTRUNE_BIN, temp / "game/kestrune",
                                   std::filesystem::copy_options::overwrite_existing);
        // The modules (menus and dialogs, movies) and the dialog host lie beside the program,
        // as they are built.
        for (const char* module : {"libkestrune_gtk.so", "libkestrune_movie.so", "kestrune-dialog"})
        {
            const std::filesystem::path built = std::filesystem::path(KESTRUNE_BIN).parent_path() / module;
            std::error_code ignored;
            if (std::filesystem::exists(built))
                std::filesystem::copy_file(built, temp / (std::string("game/") + module),
                                           std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }

    void Pack(const cArchiveWriter& pack, const std::string& name = "game.dat")
    {
        temp.Write("game/data/" + name, pack.Build());
    }
    void Loose(const std::string& rel, const std::string& bytes) { temp.Write("game/data/" + rel, bytes); }
    void SaveFile(const std::string& name, const std::string& bytes)
    {
        temp.Write("game/save/" + name, bytes);
    }

    // Starts the program with the arguments (already quoted for the shell) and waits for it
    // (killed after timeoutSeconds). Returns its exit code. The user's folders (runtime, data,
    // state, home) all lie in the test's folder, and no display is reachable.
    // A wrapper command (such as one that changes the user) goes in front of the program.
    int Start(int timeoutSeconds = 30, const std::string& extraEnv = "", const std::string& args = "",
              const std::string& wrapper = "")
    {
        std::string cmd = "cd '" + Cwd() + "' && timeout -s KILL " + std::to_string(timeoutSeconds) + " " +
                          wrapper + " " + Environment() + " " + extraEnv + " '" + Program() + "' " + args +
                          " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        if (status == -1) return -1;
        return WEXITSTATUS(status);
    }

    // Starts the program with its standard streams on a pseudo-terminal (through script(1)),
    // as from a maker's terminal; what it shows there lands in TerminalText. False when
    // script(1) is not installed.
    bool StartOnTerminal(const std::string& args, int timeoutSeconds = 30)
    {
        if (std::system("command -v script >/dev/null 2>&1") != 0) return false;
        const std::string inner = Environment() + " '" + Program() + "' " + args + " </dev/null";
        std::string cmd = "cd '" + Cwd() + "' && timeout -s KILL " + std::to_string(timeoutSeconds) +
                          " script -qec \"" + inner + "\" /dev/null >terminal.txt 2>&1";
        std::system(cmd.c_str());
        return true;
    }
    std::string TerminalText() const { return temp.Read("cwd/terminal.txt"); }

    // Starts the program in the background; returns at once. Stop it with StopBackground.
    void StartBackground(int timeoutSeconds = 20, const std::string& args = "")
    {
        // The program itself is the background job, so its pid is the one to stop; a sleeper
        // kills it anyway after the timeout should the test never stop it.
        std::string cmd = "cd '" + Cwd() + "' && { " + Environment() + " '" + Program() + "' " + args +
                          " >bg-stdout.txt 2>bg-stderr.txt & pid=$!; echo $pid > bg.pid; " + "( sleep " +
                          std::to_string(timeoutSeconds) + "; kill -KILL $pid ) >/dev/null 2>&1 & }";
        std::system(cmd.c_str());
    }
    // Asks the background program to end with SIGTERM and waits up to ms for it to go; false
    // when it is still there (it is then killed).
    bool TerminateBackground(int ms)
    {
        const int pid = std::atoi(temp.Read("cwd/bg.pid").c_str());
        if (pid <= 0) return false;
        ::kill(pid, SIGTERM);
        for (int waited = 0; waited <= ms; waited += 10)
        {
            if (!Alive(pid)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        return false;
    }
    void StopBackground()
    {
        std::string cmd = "kill -KILL $(cat '" + Cwd() + "/bg.pid') 2>/dev/null; sleep 0.1";
        std::system(cmd.c_str());
    }

    std::string Program() const { return temp / "game/kestrune"; }
    std::string Cwd() const { return temp / "cwd"; }
    // The log of the game beside the program lies beside it; a game given by its folder logs
    // into the user's state folder, "run/state/kestrune/<game>/debug.txt".
    std::string DebugLog(const std::string& game = "") const
    {
        if (game.empty() && temp.Exists("game/debug.txt")) return temp.Read("game/debug.txt");
        return temp.Read("run/state/kestrune/" + (game.empty() ? std::string("game") : game) + "/debug.txt");
    }
    // The per-user save folder of a game ("run/data/kestrune/<game>-<tag>/save/"); empty when
    // there is none, or more than one for that name.
    std::string UserSaves(const std::string& game) const
    {
        return UserSaveFolder(temp / "run/data", game, "run/data/");
    }
    std::string Stdout() const { return temp.Read("cwd/stdout.txt"); }
    std::string Stderr() const { return temp.Read("cwd/stderr.txt"); }
    std::string SaveFolderFile(const std::string& name) const { return temp.Read("game/save/" + name); }
    bool HasSaveFile(const std::string& name) const { return temp.Exists("game/save/" + name); }
    const cTempDir& Temp() const { return temp; }

  private:
    // Running, not yet gone or a zombie waiting to be reaped.
    static bool Alive(int pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const size_t paren = line.rfind(')');
        return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
    }

    std::string Environment() const
    {
        return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
               "XDG_RUNTIME_DIR='" +
               Cwd() + "' HOME='" + (temp / "run") + "' XDG_DATA_HOME='" + (temp / "run/data") +
               "' XDG_STATE_HOME='" + (temp / "run/state") + "'";
    }

    cTempDir temp;
};
