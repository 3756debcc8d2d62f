/*
 * Works out the user's pictures folder from the environment and the user-dirs.dirs file, without
 * checking that the folder exists or creating it. HOME must be an absolute path, or there is no
 * answer. The file's setting comes first; Pictures under the home folder stands in when it gives
 * nothing usable.
 */
#include "platform/Pictures.h"

#include <cstdlib>
#include <fstream>

namespace mPlatform
{

namespace
{

// An absolute path from the environment, or empty (a relative one does not count).
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The root folder "/" keeps its only slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs, resolved; empty when there is none. The
// file's lines are shell assignments: XDG_PICTURES_DIR="$HOME/Pictures".
std::string FromUserDirs(const std::string& home)
{
    std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line, value;
    const std::string key = "XDG_PICTURES_DIR=";
    // The loop goes on after a match, so a later assignment replaces an earlier one, as in a
    // shell.
    while (std::getline(in, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
    }
    if (value == "$HOME") return home;
    // Cutting 5 characters keeps the slash: with home /home/user, "$HOME/Art" becomes
    // /home/user/Art.
    if (value.rfind("$HOME/", 0) == 0) return home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
    return std::string();
}

} // namespace

// On false, out is left as it was.
bool GetPicturesFolder(std::string& out)
{
    const std::string home = WithoutTrailingSlashes(AbsoluteFromEnvironment("HOME"));
    if (home.empty()) return false;
    std::string folder = FromUserDirs(home);
    if (folder.empty()) folder = home + "/Pictures";
    out = WithoutTrailingSlashes(folder);
    return true;
}

} // namespace mPlatform
