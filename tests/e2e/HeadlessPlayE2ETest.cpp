// A screenshot of headless play equals the frame the real window shows at that point: the same
// game on a private X server, read back with xwd, against the play's PNG.
#include "e2e/XSession.h"
#include "gfx/PngDecode.h"
#include "gfx/PngWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

// The window's 800 x 600 client area from an xwd dump of the root window, as red, green, blue.
bool ReadWindowPixels(const std::string& xwdPath, const sXGeometry& at, std::vector<uint8_t>& rgb)
{
    std::ifstream in(xwdPath, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    auto field = [&](int i)
    {
        return (uint32_t(d[i * 4]) << 24) | (uint32_t(d[i * 4 + 1]) << 16) | (uint32_t(d[i * 4 + 2]) << 8) |
               d[i * 4 + 3];
    };
    const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bytes = field(11) / 8, bytesPerLine = field(12);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    const uint32_t colours = field(19);
    if (bytes < 3 || bytes > 4 || at.x < 0 || at.y < 0 || uint32_t(at.x + 800) > width ||
        uint32_t(at.y + 600) > height)
        return false;
    rgb.clear();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            const size_t p = size_t(headerSize) + size_t(colours) * 12 + size_t(at.y + y) * bytesPerLine +
                             size_t(at.x + x) * bytes;
            if (p + bytes > d.size()) return false;
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytes; ++i)
                v |= byteOrder == 0 ? uint32_t(d[p + i]) << (8 * i)
                                    : uint32_t(d[p + i]) << (8 * (bytes - 1 - i));
            for (uint32_t mask : masks)
            {
                uint32_t c = v & mask;
                for (uint32_t m = mask; m && !(m & 1); m >>= 1)
                    c >>= 1;
                rgb.push_back(uint8_t(c));
            }
        }
    return true;
}

// A background with a different colour at every pixel row and column, so a frame shifted or
// scaled by one pixel shows.
std::string GradientPng()
{
    std::vector<uint8_t> bgr(800 * 600 * 3);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            uint8_t* p = &bgr[(size_t(y) * 800 + x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x + y) / 6);
        }
    return EncodePng(bgr.data(), 800, 600, 800 * 3);
}

} // namespace

TEST(WindowE2EHeadlessPlay, ScreenshotEqualsTheRealWindowsFrame)
{
    if (!cXSession::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
    cXSession session(1280, 800);
    if (!session.DisplayUp()) GTEST_SKIP() << "Xvfb did not start";
    session.Loose("img/bg.png", GradientPng());
    const std::vector<uint8_t> box(120 * 90 * 3, 0x40);
    session.Loose("img/box.png", EncodePng(box.data(), 120, 90, 120 * 3));
    session.Loose("script/start.txt",
                  ".img 0 bg.png\r\n.img 1 box.png\r\nHello from both sides.\r\n.wait -1\r\n");
    ASSERT_TRUE(session.Start()) << session.Stderr();

    // The text is typed out within a second; the scene then stays as it is.
    cXSession::Sleep(3000);
    const std::string xwd = session.Temp() / "screen.xwd";
    session.Run("xwd -root -silent >'" + xwd + "'");
    std::vector<uint8_t> window;
    ASSERT_TRUE(ReadWindowPixels(xwd, session.Geometry(), window)) << session.Geometry();

    const cTempDir& temp = session.Temp();
    temp.Write("events.txt", "5000 shot frame.png\n5100 quit\n");
    const std::string cmd = "cd '" + temp.Path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                            (temp / "game/kestrune") + "' --headless --play events.txt --shots '" +
                            (temp / "shots") + "' '" + (temp / "game") + "' >play.out 2>play.err";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << temp.Read("play.err");
    mPngTest::sDecoded shot = mPngTest::DecodeWithLoader(temp.Read("shots/frame.png"));
    ASSERT_TRUE(shot.ok);
    const std::vector<uint8_t> headless = mPngTest::ToFileOrder(shot);
    ASSERT_EQ(headless.size(), window.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < window.size(); i += 3)
        if (window[i] != headless[i] || window[i + 1] != headless[i + 1] || window[i + 2] != headless[i + 2])
        {
            if (differing++ == 0) first = i / 3;
        }
    EXPECT_EQ(differing, 0u) << "first at x " << first % 800 << ", y " << first / 800;
    EXPECT_EQ(temp.Read("play.out"), "Hello from both sides.\n");
}
