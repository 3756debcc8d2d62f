// The desktop backend's window on a private Xvfb, read back from the X server: frames put through
// our shared images without waiting for the server show exactly what was presented, in order,
// and only what changed goes out; a server without MIT-SHM gets them the way SDL puts them.
#include "platform/Backend.h"
#include "support/TempDir.h"

// gtest before Xlib, whose macros (None, Bool) would rename gtest's own names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kWidth = 800, kHeight = 600;

// An X server of our own, with extra options; DISPLAY and the video driver point at it while
// it lives.
class cServer
{
  public:
    explicit cServer(const std::string& options)
    {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        std::system(("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp " + options + " 3>'" +
                     (temp / "display") + "' >/dev/null 2>&1 & echo $! >'" + (temp / "pid") + "'")
                        .c_str());
        for (int i = 0; i < 100 && display.empty(); ++i)
        {
            // The number is written whole with a line feed after it.
            const std::string d = temp.Read("display");
            if (!d.empty() && d.back() == '\n')
                display = std::string(1, ':').append(std::to_string(std::atoi(d.c_str())));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (display.empty()) return;
        SaveAndSet("DISPLAY", display);
        SaveAndSet("SDL_VIDEODRIVER", "x11");
    }
    ~cServer()
    {
        for (const auto& [name, value] : saved)
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        const std::string pid = temp.Read("pid");
        if (!pid.empty()) std::system(("kill " + pid + " 2>/dev/null").c_str());
    }
    bool Up() const { return !display.empty(); }
    const std::string& Name() const { return display; }

  private:
    void SaveAndSet(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved.push_back({name, {old ? old : "", old != nullptr}});
        setenv(name.c_str(), value.c_str(), 1);
    }
    cTempDir temp;
    std::string display;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved;
};

std::vector<uint8_t> Pattern()
{
    std::vector<uint8_t> f(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = uint8_t(i * 7 + i / 2400);
    return f;
}

std::vector<uint8_t> EveryPixelChanged(std::vector<uint8_t> f)
{
    for (uint8_t& b : f)
        b = uint8_t(b + 3);
    return f;
}

// A typed glyph, or any small block, changed at (x, y).
std::vector<uint8_t> BlockChanged(std::vector<uint8_t> f, int x, int y, int width, int height)
{
    for (int row = y; row < y + height; ++row)
        for (int col = x * 3; col < (x + width) * 3; ++col)
            f[size_t(row) * kWidth * 3 + size_t(col)] ^= 0x55;
    return f;
}

// Reads the window back until it shows the frame (the server may still be copying it), for up
// to a second; on failure says how many pixels differ and where the first is.
::testing::AssertionResult Shows(const std::string& displayName, unsigned long window,
                                 const std::vector<uint8_t>& bgr)
{
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return ::testing::AssertionFailure() << "cannot open " << displayName;
    long wrong = 0;
    int firstX = -1, firstY = -1;
    unsigned long seen = 0;
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        XImage* image = XGetImage(d, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image)
        {
            XCloseDisplay(d);
            return ::testing::AssertionFailure() << "the window cannot be read";
        }
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const uint8_t* p = &bgr[(size_t(y) * kWidth + x) * 3];
                const unsigned long want = p[0] | (p[1] << 8) | (unsigned long)(p[2]) << 16;
                const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
                if (got != want && wrong++ == 0)
                {
                    firstX = x;
                    firstY = y;
                    seen = got;
                }
            }
        XDestroyImage(image);
        if (wrong == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(d);
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, the first at " << firstX << ","
                                         << firstY << " shows " << std::hex << seen;
}

struct sWindow
{
    std::unique_ptr<mPlatform::cBackend> backend;
    unsigned long id = 0;
};

// The backend's window of the frame's size, frames onto its surface; none where the backend took
// a renderer instead.
sWindow OpenWindow()
{
    sWindow w;
    w.backend.reset(mPlatform::CreateDesktopBackend());
    if (!w.backend->CreateMainWindow("Kestrune present test", kWidth, kHeight)) return {};
    if (w.backend->PresentationInfo().find("window surface") == std::string::npos) return {};
    w.id = std::stoul(w.backend->WindowHandle());
    w.backend->SetVerticalSync(false);
    return w;
}

void Present(sWindow& w, const std::vector<uint8_t>& frame)
{
    w.backend->PresentFrame(frame.data(), kWidth, kHeight, kWidth * 3);
    mPlatform::sEvent ev;
    while (w.backend->PollEvent(ev))
    {
    }
}

} // namespace

// Whole-frame changes by turns (each buffer gets the frame it held before: nothing to convert
// there, yet the window must change), a small change after whole ones, an unchanged frame, and
// small changes in a row: after each present the window shows that frame, and a small change
// sends little.
TEST(WindowE2EPresent, SharedImagesShowEveryFramePresentedInOrder)
{
    cServer server("");
    if (!server.Up()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    sWindow w = OpenWindow();
    if (!w.backend) GTEST_SKIP() << "the backend draws through a renderer here";
    ASSERT_NE(w.backend->PresentationInfo().find("MIT-SHM"), std::string::npos)
        << w.backend->PresentationInfo();

    const std::vector<uint8_t> a = Pattern(), b = EveryPixelChanged(a);
    const std::vector<uint8_t> glyph = BlockChanged(a, 320, 430, 28, 28);
    const std::vector<uint8_t> twoGlyphs = BlockChanged(glyph, 348, 430, 28, 28);
    const std::vector<uint8_t> corner = BlockChanged(twoGlyphs, kWidth - 5, kHeight - 3, 5, 3);
    struct sStep
    {
        const char* name;
        const std::vector<uint8_t>* frame;
        bool small;
    };
    const sStep steps[] = {
        {"first", &a, false},
        {"every pixel", &b, false},
        {"back", &a, false},
        {"again", &b, false},
        {"glyph after whole", &glyph, false},
        {"second glyph", &twoGlyphs, true},
        {"unchanged", &twoGlyphs, true},
        {"corner", &corner, true},
        {"whole again", &b, false},
    };
    for (const sStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        Present(w, *step.frame);
        ASSERT_TRUE(Shows(server.Name(), w.id, *step.frame));
        if (step.small)
        {
            EXPECT_LT(w.backend->PixelsPresented(), uint64_t(kWidth) * kHeight / 100);
        }
    }
}

// Without MIT-SHM the frames go through SDL's window surface, still only what changed.
TEST(WindowE2EPresent, WithoutSharedMemoryTheWindowSurfaceShowsTheFrames)
{
    cServer server("-extension MIT-SHM");
    if (!server.Up()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    sWindow w = OpenWindow();
    if (!w.backend) GTEST_SKIP() << "the backend draws through a renderer here";
    EXPECT_EQ(w.backend->PresentationInfo().find("MIT-SHM"), std::string::npos)
        << w.backend->PresentationInfo();

    const std::vector<uint8_t> a = Pattern(), b = EveryPixelChanged(a);
    const std::vector<uint8_t> glyph = BlockChanged(b, 320, 430, 28, 28);
    for (const std::vector<uint8_t>* frame : {&a, &b, &glyph})
    {
        Present(w, *frame);
        ASSERT_TRUE(Shows(server.Name(), w.id, *frame));
    }
    EXPECT_LT(w.backend->PixelsPresented(), uint64_t(kWidth) * kHeight / 100);
}
