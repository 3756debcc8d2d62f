/*
 * Saves the current screen canvas as a time-stamped PNG and briefly shows a notice with the
 * outcome. A key event passes through TakeScreenshotKey to SaveScreenshot, which picks the folder
 * and a free name, encodes and writes, then raises the notice in gShots. The drawing side polls
 * ScreenshotNoticeDue to learn whether a frame is needed and calls DrawScreenshotNotice to put the
 * notice on it. The notice's picture is kept between frames and redrawn only when the other text
 * is wanted.
 */
#include "app/Screenshot.h"

#include "app/Input.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "gfx/PngWriter.h"
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "res/Config.h"
#include "res/Log.h"

#include <cstdio>

namespace
{

constexpr uint32_t kNoticeMs = 1000;
constexpr int32_t kNoticeTextSize = 16;
constexpr int32_t kNoticePadding = 6;
constexpr int32_t kNoticeMargin = 8;
// F12, which relies on the function key codes being consecutive; the same offset 11 indexes its
// binding in F12Bound.
constexpr int32_t kScreenshotKey = mPlatform::KeyF1 + 11;

// スクリーンショットを保存しました / スクリーンショットを保存できませんでした
const char* const kSavedText = "\x83X\x83N\x83\x8A\x81[\x83\x93\x83V\x83\x87\x83"
                               "b\x83g\x82\xF0\x95\xDB\x91\xB6"
                               "\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
const char* const kFailedText = "\x83X\x83N\x83\x8A\x81[\x83\x93\x83V\x83\x87\x83"
                                "b\x83g\x82\xF0\x95\xDB\x91\xB6"
                                "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

struct sShots
{
    std::string game = "game";
    std::string folder;
    bool noticeShown = false; // a notice is up, or its last frame has not been drawn yet
    uint32_t noticeSince = 0;
    bool noticeFailed = false;
    bool noticeFailedDrawn = false; // which text gNotice shows
};
sShots gShots;
// The notice's picture, made when it is first shown.
cSprite gNotice;

bool NoticeUp()
{
    // Unsigned subtraction keeps the age right when the tick counter wraps round.
    return gShots.noticeShown && mPlatform::GetTicks() - gShots.noticeSince < kNoticeMs;
}

// The notice's picture: its text in white on half-transparent black.
void MakeNotice(bool failed)
{
    if (gNotice.header.pixels && gShots.noticeFailedDrawn == failed) return;
    const char* text = failed ? kFailedText : kSavedText;
    // Both texts consist of two-byte characters only, so half the byte length is the character
    // count: 32 bytes give 16 characters and a width of 16 * 16 + 12 = 268.
    const int32_t chars = int32_t(std::char_traits<char>::length(text)) / 2;
    const int32_t width = chars * kNoticeTextSize + 2 * kNoticePadding;
    const int32_t height = kNoticeTextSize + 2 * kNoticePadding;
    if (!gNotice.Create(ImageAbgr, width, height)) return;
    const uint8_t sheet[4] = {160, 0, 0, 0};
    gNotice.Fill(sheet);
    cTextOut renderer;
    renderer.SetFont(FaceGothic, kNoticeTextSize, 0, false);
    renderer.colour[0] = renderer.colour[1] = renderer.colour[2] = 255;
    renderer.x = kNoticePadding;
    renderer.y = kNoticePadding;
    renderer.DrawString(gNotice, text, false);
    gShots.noticeFailedDrawn = failed;
}

bool F12Bound()
{
    // A binding outside the action codes does nothing, so it leaves the key free too.
    const uint8_t action = gConfig.functionKeyActions[11];
    return action != 0 && action < kActionCount;
}

} // namespace

std::string ScreenshotName(const std::string& game, const mPlatform::sLocalTime& t)
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", int(t.year), int(t.month), int(t.day),
                  int(t.hour), int(t.minute), int(t.second));
    return game + stamp + ".png";
}

bool ScreenshotFolder(std::string& out)
{
    // A folder set by the caller is used as it stands, with no subfolder added.
    if (!gShots.folder.empty())
    {
        out = gShots.folder;
        return true;
    }
    std::string pictures;
    if (!mPlatform::GetPicturesFolder(pictures)) return false;
    out = pictures + "/Kestrune";
    return true;
}

bool SaveScreenshot(std::string& path)
{
    path.clear();
    const cCanvas& frame = gScreenCanvas;
    const sImageHeader& h = frame.header;
    std::string folder;
    mPlatform::sLocalTime now;
    bool saved = false;
    // The folder is created last, so nothing is made on disk when there is no frame or no time to
    // name the file by.
    if (h.pixels && ScreenshotFolder(folder) && mPlatform::GetLocalTime(now) &&
        mPlatform::MakeDirectories(folder.c_str()))
    {
        // Two shots within a second get a number after the time.
        const std::string name = ScreenshotName(gShots.game, now);
        path = folder + "/" + name;
        // Cuts off ".png" to insert the number, trying -2 up to -99.
        for (int n = 2; mPlatform::PathExists(path.c_str()) && n < 100; ++n)
            path = folder + "/" + name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".png";
        const std::string png = EncodePng(h.pixels, h.width, h.height, h.width * 3);
        // If even -99 is taken, this second existence check makes the shot fail instead of
        // replacing an earlier file.
        saved = !png.empty() && !mPlatform::PathExists(path.c_str()) &&
                mPlatform::WriteFileReplacing(path.c_str(), png.data(), png.size(),
                                              mPlatform::eFileWrite::Replaced);
    }
    if (!saved)
        LogMessage("screenshot: %s cannot be written", path.empty() ? "the pictures folder" : path.c_str());
    // Raised on failure too; a new shot during an old notice restarts its time.
    gShots.noticeShown = true;
    gShots.noticeSince = mPlatform::GetTicks();
    gShots.noticeFailed = !saved;
    return saved;
}

bool TakeScreenshotKey(const mPlatform::sEvent& ev)
{
    // With a modifier held, the key is left to other handlers.
    if (ev.type != mPlatform::eEventType::KeyDown || ev.key != kScreenshotKey || ev.mods != 0) return false;
    if (F12Bound()) return false;
    // Held down, the key takes one shot.
    if (ev.repeat) return true;
    std::string path;
    SaveScreenshot(path);
    // The key counts as handled even when saving failed; the notice tells the player.
    return true;
}

void SetScreenshotGameName(const std::string& name)
{
    gShots.game = name.empty() ? "game" : name;
}

void SetScreenshotFolder(const std::string& folder)
{
    gShots.folder = folder;
}

bool ScreenshotNoticeDue()
{
    // Changes state, so call it once per frame: a notice raised at tick 5000 is up until 5999, and
    // the first call from 6000 on returns true one last time.
    if (!gShots.noticeShown) return false;
    // Once the time is over, one more frame is due: the one without the notice.
    if (!NoticeUp()) gShots.noticeShown = false;
    return true;
}

bool DrawScreenshotNotice(cCanvas& frame)
{
    if (!NoticeUp()) return false;
    MakeNotice(gShots.noticeFailed);
    if (!gNotice.header.pixels) return false;
    // Top right corner: a 268-wide notice on an 800-wide frame starts at x = 800 - 268 - 8 = 524.
    Draw(frame, gNotice, frame.header.width - gNotice.header.width - kNoticeMargin, kNoticeMargin);
    return true;
}

void ResetScreenshots()
{
    // The picture goes together with the flag saying which text it shows; the game name and the
    // folder override are reset as well.
    gNotice.Free();
    gShots = sShots{};
}
