// Runs the real build/kestrune on a game folder without a window: headless play from an
// events text, and the makers' lint. Outputs go into files beside the events in work/.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(KESTRUNE_BIN)
namespace mHeadlessRun
{

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int Run(const std::string& args, const std::filesystem::path& work, const std::string& tag)
{
    const std::string cmd =
        "cd '" + work.string() +
        "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 '" KESTRUNE_BIN "' " + args +
        " >'" + tag + ".out' 2>'" + tag + ".err' </dev/null";
    const int status = std::system(cmd.c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

// Plays game with the events; shots and transcript.txt land in work/tag/.
inline int Play(const std::filesystem::path& game, const std::string& events,
                const std::filesystem::path& work, const std::string& tag)
{
    std::filesystem::create_directories(work);
    {
        std::ofstream(work / (tag + ".events"), std::ios::binary) << events;
    }
    return Run("--headless --play '" + tag + ".events' --shots '" + tag + "' '" + game.string() + "'", work,
               tag);
}

// Lints game; the report is in work/tag.out.
inline int Lint(const std::filesystem::path& game, const std::filesystem::path& work, const std::string& tag)
{
    std::filesystem::create_directories(work);
    return Run("--lint '" + game.string() + "'", work, tag);
}

} // namespace mHeadlessRun
#endif
