/*
 * Checks how a game's folder gives it a name, a data folder, a save folder and a lock, and how
 * user folders follow from the environment. The tests build tiny games in a temporary folder and
 * set variables through a guard that puts the old values back when its scope ends. FindGame fills
 * the folders first; ChooseWritableFolders then works on that result and can be called again after
 * the environment has changed.
 */
#include "program/GameFolders.h"

#include "platform/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

// Sets an environment variable for the test's lifetime (unset when value is null).
class cEnvVar
{
  public:
    cEnvVar(const char* name, const char* value) : name(name)
    {
        // The old value is copied before setenv runs, since that call may invalidate the pointer
        // from getenv. An unset variable leaves saved empty, which differs from one set to "".
        if (const char* old = std::getenv(name)) saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~cEnvVar()
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; string literals do.
    const char* name;
    std::optional<std::string> saved;
};

} // namespace

TEST(GameFolders, GameNameIsTheFolderNameMadeSafe)
{
    const struct
    {
        const char* folder;
        const char* name;
    } cases[] = {
        {"/games/foo", "foo"},
        {"/games/foo/", "foo"},
        {"/games/My Game: 2", "My_Game__2"},
        {"/games/.hidden", "_hidden"},
        {"/games/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"}, // ゲーム
        {"/", "game"},
        {"/games/***", "game"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameName(c.folder), c.name) << c.folder;

    // A long name is cut at a character boundary: 30 three-byte characters keep 21 (63 bytes).
    std::string longName;
    for (int i = 0; i < 30; ++i)
        longName += "\xE3\x82\xB2";
    EXPECT_EQ(GameName("/g/" + longName).size(), 63u);
}

TEST(GameFolders, DataFolderHoldsAGameWithAnArchiveOrAStartScript)
{
    cTempDir temp;
    // The mixed case is deliberate: the archive and the start script must be found whatever the
    // case of their names.
    temp.Write("archive/Game.DAT", "");
    temp.Write("loose/Script/START.TXT", "");
    temp.Write("no-start/script/other.txt", "");
    temp.Write("only-data/flags.txt", "");
    EXPECT_TRUE(HoldsGame(temp / "archive"));
    EXPECT_TRUE(HoldsGame(temp / "loose/"));
    EXPECT_FALSE(HoldsGame(temp / "no-start"));
    EXPECT_FALSE(HoldsGame(temp / "only-data"));
    EXPECT_FALSE(HoldsGame(temp / "missing"));
}

TEST(GameFolders, WritableGameKeepsItsSavesBesideItAndEachGameHasItsOwnLock)
{
    cTempDir temp;
    temp.Write("a/game/data/x.dat", "");
    temp.Write("b/game/data/x.dat", "");
    // The temporary string ends with this statement, which is enough because setenv copies the
    // value.
    cEnvVar runtime("XDG_RUNTIME_DIR", (temp / "").c_str());
    sGameFolders a, b, again;
    ASSERT_EQ(FindGame(temp / "a/game", a), eGameSearch::Found);
    ASSERT_EQ(FindGame(temp / "b/game/", b), eGameSearch::Found);
    // The detour through ".." checks that the lock name depends on the place reached, not on the
    // path's spelling.
    ASSERT_EQ(FindGame(temp / "a/../a/game", again), eGameSearch::Found);
    ChooseWritableFolders(a);
    ChooseWritableFolders(b);
    ChooseWritableFolders(again);
    EXPECT_EQ(a.dataFolder, temp / "a/game/data/");
    EXPECT_EQ(a.saveFolder, temp / "a/game/save/");
    EXPECT_EQ(a.lockFolder + "/", temp.Path());
    // Same folder name, different games: different locks; the same game: the same lock.
    EXPECT_NE(a.lockName, b.lockName);
    EXPECT_EQ(a.lockName, again.lockName);

    // Without a runtime folder the lock goes into the save folder.
    cEnvVar noRuntime("XDG_RUNTIME_DIR", nullptr);
    // Guards end in reverse order: noRuntime first restores the temporary folder, then runtime
    // restores the value from before the test.
    ChooseWritableFolders(a);
    EXPECT_EQ(a.lockFolder + "/", a.saveFolder);
}

TEST(GameFolders, UserFoldersFollowTheXdgRules)
{
    cEnvVar home("HOME", "/home/reader");
    {
        cEnvVar data("XDG_DATA_HOME", "/srv/data/");
        cEnvVar state("XDG_STATE_HOME", "relative/state");
        std::string out;
        ASSERT_TRUE(mPlatform::GetUserFolder(mPlatform::eUserFolder::Data, out));
        EXPECT_EQ(out, "/srv/data");
        // A relative path is not to be used: the default stands in.
        ASSERT_TRUE(mPlatform::GetUserFolder(mPlatform::eUserFolder::State, out));
        EXPECT_EQ(out, "/home/reader/.local/state");
    }
    cEnvVar data("XDG_DATA_HOME", nullptr);
    cEnvVar runtime("XDG_RUNTIME_DIR", nullptr);
    std::string out;
    ASSERT_TRUE(mPlatform::GetUserFolder(mPlatform::eUserFolder::Data, out));
    EXPECT_EQ(out, "/home/reader/.local/share");
    // Data and State fall back to a folder below HOME, but Runtime has no default, so the call
    // fails.
    EXPECT_FALSE(mPlatform::GetUserFolder(mPlatform::eUserFolder::Runtime, out));
}
