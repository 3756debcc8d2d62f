// Runs the real build/kestrune on a small game in a temporary folder.
//
//   cProgramRun run;
//   run.Pack(pack);                  // data/game.dat from a cArchiveWriter
//   run.Loose("script/x.txt", ...);  // or loose files under data/
//   int code = run.Start();          // dummy SDL drivers, working directory = run.Cwd()
//   run.Start(30, "", "'folder'");   // with arguments: a game given by its folder
//   run.DebugLog();                  // "debug.txt" of that working directory
#pragma once

#include "support/ArchiveWriter.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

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
        // The modules (menus and dialogs, movies) lie beside the program, as they are built.
        for (const char* module : {"libkestrune_gtk.so", "libkestrune_movie.so"})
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
    void StopBackground()
    {
        std::string cmd = "kill -KILL $(cat '" + Cwd() + "/bg.pid') 2>/dev/null; sleep 0.1";
        std::system(cmd.c_str());
    }

    std::string Program() const { return temp / "game/kestrune"; }
    std::string Cwd() const { return temp / "cwd"; }
    std::string DebugLog() const { return temp.Read("cwd/debug.txt"); }
    std::string Stdout() const { return temp.Read("cwd/stdout.txt"); }
    std::string Stderr() const { return temp.Read("cwd/stderr.txt"); }
    std::string SaveFolderFile(const std::string& name) const { return temp.Read("game/save/" + name); }
    bool HasSaveFile(const std::string& name) const { return temp.Exists("game/save/" + name); }
    const cTempDir& Temp() const { return temp; }

  private:
    std::string Environment() const
    {
        return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
               "XDG_RUNTIME_DIR='" +
               Cwd() + "' HOME='" + (temp / "run") + "' XDG_DATA_HOME='" + (temp / "run/data") +
               "' XDG_STATE_HOME='" + (temp / "run/state") + "'";
    }

    cTempDir temp;
};
