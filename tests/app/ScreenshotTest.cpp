// The screenshot key: F12 saves the frame as the reader sees it, a notice shows for about a
// second without being part of the picture, and a binding on F12 keeps the key.
#include "text/TextWindowFixture.h"

#include "app/Screenshot.h"
#include "app/Window.h"
#include "gfx/Frame.h"
#include "gfx/PngDecode.h"
#include "platform/Pictures.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace
{

class cScreenshots : public cTextWindowFixture
{
  protected:
    void SetUp() override
    {
        cTextWindowFixture::SetUp();
        SetScreenshotFolder(temp / "shots");
        SetScreenshotGameName("demo");
    }
    void TearDown() override
    {
        ResetScreenshots();
        cTextWindowFixture::TearDown();
    }

    // A frame of stripes presented, so that every pixel tells where it came from.
    void PresentStripes()
    {
        uint8_t* p = gScreenCanvas.header.pixels;
        for (int32_t i = 0; i < kScreenWidth * kScreenHeight * 3; ++i)
            p[i] = uint8_t((i / 7) * 13);
        Present();
    }
    void PumpFor(uint32_t ms)
    {
        const uint32_t until = Now() + ms;
        while (Now() < until && PumpMessages(AccelReading, true))
            Present();
    }
    std::vector<std::string> Shots() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(temp / "shots", ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The last presented frame differs from the screen canvas somewhere in the top right corner.
    bool NoticeOnScreen() const
    {
        for (int32_t y = 0; y < 60; ++y)
        {
            const size_t row = size_t(y) * kScreenWidth * 3;
            const size_t from = row + (kScreenWidth - 400) * 3;
            if (std::memcmp(backend.lastFrame.data() + from, gScreenCanvas.header.pixels + from, 400 * 3) !=
                0)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(cScreenshots, F12SavesTheFrameAndANoticeShowsForASecondOutsideThePicture)
{
    PresentStripes();
    KeyAt(Now() + 10, mPlatform::KeyF1 + 11);
    PumpFor(100);
    const std::vector<std::string> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    // <game>-YYYYMMDD-HHMMSS.png
    EXPECT_EQ(shots[0].size(), std::string("demo-20270104-021500.png").size()) << shots[0];
    EXPECT_EQ(shots[0].rfind("demo-", 0), 0u);
    mPngTest::sDecoded d = mPngTest::DecodeWithLoader(temp.Read("shots/" + shots[0]));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, kScreenWidth);
    ASSERT_EQ(d.height, kScreenHeight);
    EXPECT_EQ(std::memcmp(d.pixels.data(), gScreenCanvas.header.pixels, d.pixels.size()), 0);

    EXPECT_TRUE(NoticeOnScreen());
    PumpFor(1000);
    EXPECT_FALSE(NoticeOnScreen()) << "the notice is gone after a second";

    // A second shot in the same second gets a number; a held key takes one shot.
    mPlatform::sEvent held;
    held.type = mPlatform::eEventType::KeyDown;
    held.key = mPlatform::KeyF1 + 11;
    backend.Inject(held);
    held.repeat = true;
    backend.Inject(held);
    backend.Inject(held);
    PumpFor(50);
    EXPECT_EQ(Shots().size(), 2u);
}

TEST_F(cScreenshots, ABindingOnF12KeepsTheKey)
{
    gConfig.functionKeyActions[11] = 12; // the backlog
    PresentStripes();
    KeyAt(Now() + 10, mPlatform::KeyF1 + 11);
    uint8_t action = 0;
    for (int i = 0; i < 50 && action == 0 && PumpMessages(AccelReading, true); ++i)
        action = gInput.action;
    EXPECT_EQ(action, 12);
    EXPECT_TRUE(Shots().empty());

    // A binding to no action leaves the key to the screenshots; so does F12 with a modifier
    // held not take one.
    gConfig.functionKeyActions[11] = 30;
    KeyAt(Now() + 10, mPlatform::KeyF1 + 11, mPlatform::ModShift);
    KeyAt(Now() + 20, mPlatform::KeyF1 + 11);
    PumpFor(50);
    EXPECT_EQ(Shots().size(), 1u);
}

TEST_F(cScreenshots, AFolderThatCannotBeMadeIsLoggedAndTheGameGoesOn)
{
    temp.Write("blocked", "a file where the folder would be");
    SetScreenshotFolder(temp / "blocked");
    PresentStripes();
    std::string path;
    EXPECT_FALSE(SaveScreenshot(path));
    EXPECT_NE(Log().find("screenshot:"), std::string::npos) << Log();
    // The notice says so instead.
    PumpFor(50);
    EXPECT_TRUE(NoticeOnScreen());
}

namespace
{

// Sets environment variables for one test and puts them back afterwards.
class cEnvironment
{
  public:
    void Set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~cEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace

TEST(PicturesFolder, FollowsUserDirsWithHomeAndFallsBackToPictures)
{
    cTempDir temp;
    const std::string home = temp / "home";
    struct sCase
    {
        const char* userDirs; // null: no file
        std::string want;
    } cases[] = {
        {nullptr, home + "/Pictures"},
        {"# a comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home + "/Bilder"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home + "/Pictures"},
        {"XDG_PICTURES_DIR=\"/srv/pics/\"\n", "/srv/pics"},
        {"XDG_PICTURES_DIR=\"relative\"\n", home + "/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", home},
    };
    for (const sCase& c : cases)
    {
        cEnvironment env;
        env.Set("HOME", home);
        env.Set("XDG_CONFIG_HOME", temp / "config");
        std::filesystem::remove(temp / "config/user-dirs.dirs");
        if (c.userDirs) temp.Write("config/user-dirs.dirs", c.userDirs);
        std::string got;
        ASSERT_TRUE(mPlatform::GetPicturesFolder(got));
        EXPECT_EQ(got, c.want) << (c.userDirs ? c.userDirs : "(no file)");
    }
    cEnvironment env;
    env.Set("HOME", std::nullopt);
    std::string got;
    EXPECT_FALSE(mPlatform::GetPicturesFolder(got));
}
