// "cmake --install" into a temporary prefix: the files land where the README says, and the
// installed program plays a game given by its folder.
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace
{

int Shell(const std::string& command)
{
    int status = std::system(command.c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

} // namespace

TEST(Install, PutsTheFilesInPlaceAndTheInstalledProgramPlaysAGameFolder)
{
    cTempDir temp;
    const std::string prefix = temp / "prefix";
    ASSERT_EQ(Shell("'" KESTRUNE_CMAKE "' --install '" KESTRUNE_BUILD_DIR "' --prefix '" + prefix + "' >'" +
                    (temp / "install.txt") + "' 2>&1"),
              0)
        << temp.Read("install.txt");

    for (const char* rel : {"bin/kestrune", "bin/kestpack", "share/applications/kestrune.desktop",
                            "share/icons/hicolor/scalable/apps/kestrune.svg", "share/man/man6/kestrune.6",
                            "share/kestrune/demo/data/demo.dat", "share/doc/kestrune/making-games.md",
                            "share/man/man1/kestpack.1"})
        EXPECT_TRUE(temp.Exists(std::string("prefix/") + rel)) << rel;
    const std::string entry = temp.Read("prefix/share/applications/kestrune.desktop");
    EXPECT_NE(entry.find("\nExec=kestrune %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=kestrune\n"), std::string::npos) << entry;
    // The manual names its version; no placeholder is left.
    const std::string manual = temp.Read("prefix/share/man/man6/kestrune.6");
    EXPECT_EQ(manual.rfind(".TH KESTRUNE 6", 0), 0u);
    EXPECT_EQ(manual.find('@'), std::string::npos);
    EXPECT_NE(manual.find("\"Kestrune " KESTRUNE_PROJECT_VERSION "\""), std::string::npos)
        << manual.substr(0, 80);
    const std::string packer = temp.Read("prefix/share/man/man1/kestpack.1");
    EXPECT_EQ(packer.rfind(".TH KESTPACK 1", 0), 0u);
    EXPECT_EQ(packer.find('@'), std::string::npos);
    EXPECT_NE(packer.find("\"Kestrune " KESTRUNE_PROJECT_VERSION "\""), std::string::npos)
        << packer.substr(0, 80);

    temp.Write("game/data/flags.txt", "G0=launches\r\n");
    temp.Write("game/data/script/start.txt", "?launches = 1\r\n.QUIT\r\n");
    const std::string env = "cd '" + temp.Path() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "
                            "SDL_AUDIODRIVER=dummy HOME='" +
                            temp.Path() + "' XDG_RUNTIME_DIR='" + temp.Path() + "' timeout -s KILL 30 '" +
                            prefix + "/bin/kestrune'";
    EXPECT_EQ(Shell(env + " '" + (temp / "game") + "' >/dev/null 2>&1"), 0);
    // A game given by its folder saves in the user's data folder.
    const std::string saves = UserSaveFolder(temp / ".local/share", "game", ".local/share/");
    ASSERT_NE(saves, "");
    EXPECT_TRUE(temp.Exists(saves + "flagdata.000"));
    EXPECT_FALSE(temp.Exists("game/save"));
    // Without a folder (the desktop menu's start) and no game beside it, the installed program
    // opens the installed demo: it runs until it is asked to end (timeout's status 124).
    const std::string demoEnv = "cd '" + temp.Path() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "
                                "SDL_AUDIODRIVER=dummy HOME='" +
                                temp.Path() + "' XDG_RUNTIME_DIR='" + temp.Path() + "' timeout -s TERM 3 '" +
                                prefix + "/bin/kestrune'";
    EXPECT_EQ(Shell(demoEnv + " >/dev/null 2>'" + (temp / "demo-stderr.txt") + "'"), 124);
    EXPECT_EQ(temp.Read("demo-stderr.txt").find("No game"), std::string::npos)
        << temp.Read("demo-stderr.txt");
    EXPECT_EQ(Shell("find '" + temp.Path() + "' -path '*demo*' -name flagdata.000 | grep -q ."), 0)
        << "the demo kept no flags";
    // Without the demo either, and no display for a folder chooser, it says so instead of starting.
    ASSERT_EQ(Shell("rm -rf '" + prefix + "/share/kestrune/demo'"), 0);
    EXPECT_EQ(Shell(env + " >/dev/null 2>'" + (temp / "stderr.txt") + "'"), 1);
    EXPECT_NE(temp.Read("stderr.txt").find(prefix + "/bin"), std::string::npos) << temp.Read("stderr.txt");
}
