/*
 * Shows the backlog in a loop of its own over a darkened copy of the scene. Each turn of Run draws
 * five entries for the current gOffset, waits for input, moves the offset by arrow spot, key,
 * wheel or drag, and clamps it before the next drawing. A row's number counted from the bottom is
 * also its spot id, so a click finds its entry again as gOffset plus the id. The screen fills
 * gScreenSpots for itself and clears it on the way out.
 */
#include "screens/BacklogScreen.h"

#include "app/ReaderAids.h"
#include "app/Input.h"
#include "app/Window.h"
#include "gfx/Blit.h"
#include "gfx/Canvas.h"
#include "gfx/Frame.h"
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "screens/Rollback.h"
#include "screens/SaveSlots.h"
#include "screens/ScreenWait.h"
#include "spots/SpotTable.h"
#include "stage/Stage.h"
#include "text/Backlog.h"

#include <cstring>

namespace mLogBox
{

namespace
{

constexpr int32_t kRows = 5;
constexpr int32_t kMaxOffset = 49;
constexpr int32_t kRowHeight = 80;
constexpr int32_t kTextX = 100, kTextY = 40;
constexpr int32_t kBarLeft = 540, kBarRight = 559, kBarTop = 26, kBarBottom = 433;
constexpr sScrollBar kBar = {kBarLeft, kBarRight, kBarTop, kBarBottom};
constexpr int32_t kIdOlder = 100, kIdNewer = 101;

int32_t gOffset = 0;

int32_t ClampOffset(int32_t s)
{
    return s < 0 ? 0 : s > kMaxOffset ? kMaxOffset : s;
}

// The scene without the message window, every colour byte scaled by 127 / 256.
void DarkenInto(cCanvas& canvas)
{
    // The division rounds down, so a full 255 becomes 126.
    const uint8_t* src = gScreenCanvas.header.pixels;
    uint8_t* dst = canvas.header.pixels;
    for (size_t i = 0; i < kFrameBytes; ++i)
        dst[i] = static_cast<uint8_t>((src[i] * 127u) / 256u);
}

void DrawDecoration(cCanvas& canvas, const char* name, int32_t x, int32_t y, int32_t anchor)
{
    cSprite picture;
    if (picture.Load(name)) DrawAnchored(canvas, picture, x, y, anchor);
}

// The oldest of the five entries is at the top: with gOffset 0, i = 0 takes entry 5 at height 0
// and i = 4 takes entry 1 at height 320.
void DrawRows(cSprite& textImage, cTextOut& renderer)
{
    textImage.Clear();
    for (int32_t i = 0; i < kRows; ++i)
    {
        cLogNode entry;
        Get(gOffset + kRows - i, entry);
        // The text part below narrows these bounds, so every row opens them to the whole image
        // again before drawing its name.
        renderer.left = 0;
        renderer.top = 0;
        renderer.right = textImage.header.width;
        renderer.bottom = textImage.header.height;
        renderer.x = 35;
        renderer.y = kRowHeight * i + 4;
        if (!entry.name.empty()) renderer.DrawString(textImage, entry.name.c_str(), false);

        renderer.left = 40;
        renderer.top = kRowHeight * i + 20;
        renderer.right = 430;
        renderer.bottom = kRowHeight * i + 80;
        renderer.Home();
        if (!entry.text.empty()) renderer.DrawString(textImage, entry.text.c_str(), true);

        // Scrolling puts another entry behind the same spot, so its state and label are renewed
        // with each drawing; a row without a voice cannot be chosen.
        gScreenSpots.SetEnabled(kRows - i, !entry.voice.empty());
        gScreenSpots.SetLabel(kRows - i, SpeakerLine(entry.name.c_str(), entry.text.c_str()));
    }
}

void PlayRowVoice(int32_t id)
{
    cLogNode entry;
    Get(gOffset + id, entry);
    if (gScreenSoundHooks.playVoice) gScreenSoundHooks.playVoice(entry.voice.c_str());
}

} // namespace

int32_t ScrollOffset()
{
    return gOffset;
}

// Offset 0 puts the handle at 375, the low end of its travel, and offset 49 puts it at 25, the
// high end.
int32_t HandleTop(int32_t offset)
{
    return 375 - (350 * offset) / 49;
}

// Dragging up asks for older lines: y 408 gives 0, y 233 gives 175 * 50 / 350 = 25, and y 58 gives
// 50, which the clamp brings down to 49.
int32_t OffsetForDrag(int32_t y)
{
    return ClampOffset(((408 - y) * 50) / 350);
}

void Run()
{
    UpdateStage(false);
    cCanvas canvas;
    if (!canvas.Create()) return;
    DarkenInto(canvas);
    CopyFrame(gScreenCanvas, canvas);
    Present();

    // These go onto the canvas after the darkening, so they keep their full brightness.
    DrawDecoration(canvas, "sys_log_top.png", 100, 40, kAnchorBottomLeft);
    DrawDecoration(canvas, "sys_log_bottom.png", 100, 440, kAnchorTopLeft);
    DrawDecoration(canvas, "sys_log_bar.png", 540, 10, kAnchorTopLeft);
    cSprite handle;
    handle.Load("sys_log_handle.png");

    cTextOut renderer;
    renderer.SetFont(FaceGothic, 16, 2, false);
    renderer.colour[0] = renderer.colour[1] = renderer.colour[2] = 255;
    cSprite textImage;
    textImage.Create(ImageAbgr, 440, 400);

    ActivateSpotTables(kSpotsScreen);
    gScreenSpots.Clear();
    // Ids count up from the bottom: id 1 is placed at height 360 and id 5 at 40, level with the
    // rows of the text image shown at kTextY.
    for (int32_t id = 1; id <= kRows; ++id)
        gScreenSpots.Add(3, id, "sys_log_item.png", 100, 40 + kRowHeight * (kRows - id));
    gScreenSpots.Add(3, kIdOlder, "sys_log_icon_up.png", 540, 6);
    gScreenSpots.Add(3, kIdNewer, "sys_log_icon_down.png", 540, 434);
    gScreenSpots.SetNavigationSkip(kIdOlder);
    gScreenSpots.SetNavigationSkip(kIdNewer);

    gOffset = 0;
    bool leaving = false;
    bool stepBack = false;
    while (!leaving)
    {
        DrawRows(textImage, renderer);

        const eScreenWait wait = WaitOnScreen(canvas, handle.header, kBar, HandleTop(gOffset),
                                              {{&textImage.header, kTextX, kTextY}});
        // Quitting skips the input handling but still passes through the spot clean-up after the
        // loop.
        if (wait == eScreenWait::Quit) break;
        if (wait == eScreenWait::Drag) gOffset = OffsetForDrag(gInput.pointerY);

        if (gInput.action == ActionDecide)
        {
            const int32_t id = TakeDecidedSpot();
            if (id == kIdOlder)
                ++gOffset;
            else if (id == kIdNewer)
                --gOffset;
            else if (id >= 1 && id <= kRows)
                PlayRowVoice(id);
        }

        // Cursor navigation may turn Down on the bottom row into Page down: that is a scroll,
        // never a step back.
        const bool wheel = gInput.fromWheel;
        NavigateLiveSpots(gInput.action);
        switch (gInput.action)
        {
        case ActionCancel:
            leaving = true;
            break;
        case ActionPageUp:
            ++gOffset;
            break;
        case ActionPageDown:
            // At the newest lines there is nothing further down: the wheel turned toward the
            // reader there, with a page to go back to, closes the screen and asks for the page
            // before (the keys only scroll).
            if (wheel && gOffset == 0 && mRollback::CanStepBack())
                leaving = stepBack = true;
            else
                --gOffset;
            break;
        default:
            break;
        }
        // The steps above may have gone past either end; the offset is brought back here, before
        // DrawRows and HandleTop use it.
        gOffset = ClampOffset(gOffset);
        ClearInput();
    }

    gScreenSpots.Clear();
    ActivateSpotTables(kSpotsOff);
    // Set after the loop, because the ClearInput that ends the last turn comes before it.
    if (stepBack) gInput.action = ActionPageBack;
}

} // namespace mLogBox
