/*
 * Builds a small playable starter game on disk for the --new command. NewGameCommand first refuses
 * a data folder that already has entries, then makes the target folder, and writes the info, flags
 * and script texts followed by the built-in pictures. Each step runs only if the one before it
 * succeeded, and a failure ends in a message and kExitNoGame. The helpers above it join paths,
 * create folders, and derive the title and date.
 */
#include "program/NewGame.h"

#include "NewGamePictures.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "program/CommandLine.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

// Text files are UTF-8 with the byte-order mark and LF line ends, as a text editor writes
// them; the program reads them as their Shift-JIS form.
constexpr char kMark[] = "\xEF\xBB\xBF";

const char* const kFlags = "; The game's variables: a table letter, a slot number and a name.\n"
                           "; L: local, saved with each game; G: global, kept across games;\n"
                           "; F: file flags, set when a picture or a piece of music of that name is used.\n"
                           "L0=visits\n"
                           "G0=cleared\n";

// The names visits and cleared are the ones kFlags declares as L0 and G0, so a rename has to be
// made in both texts.
const char* const kStart =
    "; The first script: the game begins here, at the first line.\n"
    ".img 0 bg_01.png\n"
    ".fade 800\n"
    ".wait 0\n"
    "Mika:Hello! This game was made by kestrune --new.\n"
    "Its story is the file start.txt in the folder script. Change it, and the game changes.\n"
    "..\n"
    "Mika:Where shall we go?\n"
    ".SELECT\n"
    "; One item a line: its text (no spaces in it), then an optional condition.\n"
    "Hills\n"
    "Home\n"
    ".CASE 1\n"
    "Mika:Then the hills it is.\n"
    "?visits = visits + 1\n"
    ".CASE 2\n"
    "Mika:Home, then. See you soon.\n"
    ".ENDSEL\n"
    "?cleared = 1\n"
    "The end. The manual, making-games.md, tells the rest.\n";

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Creates each missing level from the top down: "a/b" tries "a", then "a/b". The loop runs one
// step past the last character so that the final level is handled like those before a slash. The
// empty prefix before a leading slash is skipped. On failure, levels already made stay.
bool MakeFolders(const std::string& path)
{
    std::string at;
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != '/')
        {
            at += path[i];
            continue;
        }
        if (!at.empty() && !mPlatform::IsDirectory(at.c_str()) && !mPlatform::MakeDirectory(at.c_str()))
            return false;
        if (i < path.size()) at += '/';
    }
    return true;
}

// Writes a file below the new game's folder. Nothing on its way may be a link: a "data"
// folder that links elsewhere would have the new game written into someone else's folder.
bool WriteFile(const std::string& folder, const std::string& relative, const std::string& bytes)
{
    mPlatform::cWriteFile file;
    if (file.CreateBeneath(folder.c_str(), relative.c_str()) != mPlatform::eBeneath::Opened) return false;
    const bool written = file.Write(bytes.data(), bytes.size());
    // Close comes first so that it runs even after a failed write, and its own failure counts too.
    return file.Close() && written;
}

std::string Text(const std::string& lines)
{
    return kMark + lines;
}

// The title is the folder's last name.
std::string TitleOf(std::string folder)
{
    // Trailing slashes go first, so "games/demo/" gives "demo". A lone "/" is kept, leaves an
    // empty name and ends as "New game".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.rfind('/');
    std::string title = slash == std::string::npos ? folder : folder.substr(slash + 1);
    return title.empty() || title == "." || title == ".." ? std::string("New game") : title;
}

std::string Today()
{
    mPlatform::sLocalTime now;
    if (!mPlatform::GetLocalTime(now)) return "2027/01/01";
    char date[16];
    // The remainders bound the digits, so the ten-character date fits the buffer.
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", now.year % 10000, now.month % 100, now.day % 100);
    return date;
}

} // namespace

int NewGameCommand(const std::string& folder)
{
    const std::string data = Join(folder, "data");
    std::vector<mPlatform::sDirEntry> present;
    // An existing but empty data folder is accepted.
    if (mPlatform::IsDirectory(data.c_str()) && mPlatform::ListDirectory(data.c_str(), present) &&
        !present.empty())
    {
        std::fprintf(stderr, "kestrune: %s already holds files; nothing was written\n", data.c_str());
        return kExitNoGame;
    }

    const std::string info =
        "Title=" + TitleOf(folder) + "\nVendor=Your name\nVersion=0.1\nDate=" + Today() + "\n";
    // An empty folder means the current one, matching Join, which then yields plain "data".
    const std::string at = folder.empty() ? std::string(".") : folder;
    bool ok = MakeFolders(at);
    ok = ok && WriteFile(at, "data/info.txt", Text(info));
    ok = ok && WriteFile(at, "data/flags.txt", Text(kFlags));
    ok = ok && WriteFile(at, "data/script/start.txt", Text(kStart));
    // The explicit size keeps zero bytes inside a picture. After a failure the loop goes on but
    // writes nothing more.
    for (const mNewGamePictures::sPicture& picture : mNewGamePictures::kPictures)
        ok = ok && WriteFile(at, std::string("data/img/") + picture.name,
                             std::string(reinterpret_cast<const char*>(picture.bytes), picture.size));
    if (!ok)
    {
        std::fprintf(stderr, "kestrune: cannot write the new game into %s\n", data.c_str());
        return kExitNoGame;
    }
    std::printf("A new game is in %s:\n"
                "  kestrune '%s'           play it\n"
                "  kestrune --lint '%s'    check it\n"
                "Its story is %s; the manual making-games.md describes every statement.\n",
                data.c_str(), folder.c_str(), folder.c_str(), Join(data, "script/start.txt").c_str());
    return 0;
}
