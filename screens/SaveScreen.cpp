/*
 * Shows the list of save slots and runs it until a slot is taken, the player cancels or the
 * program quits. Run builds the row texts once from the slot headers, then loops: it draws the
 * quick slot and ten list rows at the current scroll offset, waits for input, and turns that input
 * into scrolling or into one save or load. The offset is shared by drawing, dragging and slot
 * choice, and it must be clamped before a row is looked up. The clickable spots are set up on
 * entry and cleared again when the loop ends.
 */
#include "screens/SaveScreen.h"

#include "app/Input.h"
#include "app/Window.h"
#include "gfx/Blit.h"
#include "gfx/Canvas.h"
#include "gfx/Frame.h"
#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "res/Bytes.h"
#include "screens/SaveSlots.h"
#include "screens/ScreenWait.h"
#include "spots/SpotTable.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace mSaveForm
{

// Indexed by slot number: 0 is the quick slot, 1 to 50 are the scrolling list.
cSaveNode gSaveNodes[51];

namespace
{

static_assert(sizeof(gSaveNodes) / sizeof(gSaveNodes[0]) == kSlotCount, "one row per slot");

constexpr int32_t kListRows = 10;
// Fifty list slots less ten visible rows; at offset 40 the last row shows slot 50, the end of the
// array.
constexpr int32_t kMaxOffset = 40;
constexpr int32_t kRowHeight = 26;
constexpr int32_t kBarLeft = 685, kBarRight = 704, kBarTop = 200, kBarBottom = 463;
constexpr sScrollBar kBar = {kBarLeft, kBarRight, kBarTop, kBarBottom};
// Kept clear of 1 to 10, which are the ids of the visible rows.
constexpr int32_t kIdUp = 100, kIdDown = 101, kIdQuick = 999;

// How many list slots are scrolled off the top: visible row i shows slot gOffset + i.
int32_t gOffset = 0;

int32_t ClampOffset(int32_t n)
{
    return n < 0 ? 0 : n > kMaxOffset ? kMaxOffset : n;
}

// A header text up to its 99th byte.
std::string Field(const char* field)
{
    return std::string(field, strnlen(field, 99));
}

// "sys_save_<part>" in save mode, "sys_load_<part>" in load mode.
std::string ImageName(bool saveMode, const char* part)
{
    return std::string(saveMode ? "sys_save_" : "sys_load_") + part;
}

// A picture that does not load is left out and the screen carries on.
void DrawDecoration(cCanvas& canvas, const std::string& name, int32_t x, int32_t y, int32_t anchor)
{
    cSprite picture;
    if (picture.Load(name.c_str())) DrawAnchored(canvas, picture, x, y, anchor);
}

// One renderer serves two images of different heights, so its bounds are set anew for each text.
void DrawRowText(cSprite& image, cTextOut& renderer, int32_t x, int32_t y, const std::string& text)
{
    renderer.left = 0;
    renderer.top = 0;
    renderer.right = image.header.width;
    renderer.bottom = image.header.height;
    renderer.x = x;
    renderer.y = y;
    if (!text.empty()) renderer.DrawString(image, text.c_str(), false);
}

} // namespace

void BuildRows(bool saveMode)
{
    for (int32_t k = 0; k < kSlotCount; ++k)
    {
        const sSlotHeader& header = gSlotHeaders[k];
        // Three fields of at most 99 bytes plus the number and separators fit well inside this.
        char text[512];
        cSaveNode& row = gSaveNodes[k];
        // An empty date marks a slot without a save.
        if (header.date[0])
        {
            // "%2d: %s - %s『%s』"
            std::snprintf(text, sizeof text, "%2d: %s - %s\x81w%s\x81x", static_cast<int>(k),
                          Field(header.date).c_str(), Field(header.title).c_str(),
                          Field(header.subtitle).c_str());
            row.choosable = true;
        }
        else
        {
            std::snprintf(text, sizeof text, "%2d:", static_cast<int>(k));
            row.choosable = false;
        }
        row.text = text;
        // Saving may go to an empty or a used slot, but not to the quick slot; this replaces the
        // choice made above.
        if (saveMode) row.choosable = k != 0;
    }
}

int32_t ListOffset()
{
    return gOffset;
}

// Offset 0 gives 200, and offset 40 gives 200 + 10560 / 52 = 403.
int32_t HandleTop(int32_t offset)
{
    return 200 + (264 * offset) / 52;
}

// A pointer at 230 or above gives 0; 336 gives 5300 / 264 = 20; 463 gives 44, which is clamped to
// 40.
int32_t OffsetForDrag(int32_t y)
{
    return ClampOffset((50 * (y - 230)) / 264);
}

// True only when the save or load itself succeeded; cancelling, quitting or having no canvas gives
// false.
bool Run(bool saveMode)
{
    BuildRows(saveMode);
    cCanvas canvas;
    if (!canvas.Create()) return false;
    ClearFrame(canvas);
    DrawDecoration(canvas, ImageName(saveMode, "base.png"), 0, 0, kAnchorTopLeft);
    // Puts the bare background on screen before the remaining pictures are loaded.
    CopyFrame(gScreenCanvas, canvas);
    Present();

    DrawDecoration(canvas, ImageName(saveMode, "quick_t.png"), 100, 110, kAnchorBottomLeft);
    DrawDecoration(canvas, ImageName(saveMode, "quick_b.png"), 100, 136, kAnchorTopLeft);
    DrawDecoration(canvas, ImageName(saveMode, "normal_t.png"), 100, 200, kAnchorBottomLeft);
    DrawDecoration(canvas, ImageName(saveMode, "normal_b.png"), 100, 460, kAnchorTopLeft);
    DrawDecoration(canvas, ImageName(saveMode, "bar.png"), 685, 192, kAnchorTopLeft);
    cSprite handle;
    handle.Load(ImageName(saveMode, "handle.png").c_str());

    cTextOut renderer;
    renderer.SetFont(FaceGothic, 16, 2, false);
    renderer.colour[0] = renderer.colour[1] = renderer.colour[2] = 255;
    cSprite quickImage, listImage;
    quickImage.Create(ImageAbgr, 585, 26);
    listImage.Create(ImageAbgr, 585, 260);

    ActivateSpotTables(kSpotsScreen);
    gScreenSpots.Clear();
    const std::string row = ImageName(saveMode, "normal_sel.png");
    for (int32_t id = 1; id <= kListRows; ++id)
        gScreenSpots.Add(3, id, row.c_str(), 100, 200 + kRowHeight * (id - 1));
    gScreenSpots.Add(3, kIdQuick, ImageName(saveMode, "quick_sel.png").c_str(), 100, 110);
    gScreenSpots.Add(3, kIdUp, ImageName(saveMode, "icon_up.png").c_str(), 685, 180);
    gScreenSpots.Add(3, kIdDown, ImageName(saveMode, "icon_down.png").c_str(), 685, 464);
    gScreenSpots.SetNavigationSkip(kIdUp);
    gScreenSpots.SetNavigationSkip(kIdDown);
    gScreenSpots.SetNavigationSkip(kIdQuick);

    gOffset = 0;
    bool done = false, result = false;
    while (!done)
    {
        // An arrow click can leave -1 or 41 here, because that path goes round without the clamp
        // at the loop's foot. Unclamped, the row lookup below would leave the array.
        gOffset = ClampOffset(gOffset);
        quickImage.Clear();
        listImage.Clear();
        DrawRowText(quickImage, renderer, 10, 4, gSaveNodes[0].text);
        gScreenSpots.SetEnabled(kIdQuick, gSaveNodes[0].choosable);
        gScreenSpots.SetLabel(kIdQuick, gSaveNodes[0].text);
        for (int32_t i = 1; i <= kListRows; ++i)
        {
            const cSaveNode& node = gSaveNodes[gOffset + i];
            // Row 1 lands at y 4 and row 10 at 238, each 4 pixels below the top of its 26-pixel
            // strip.
            DrawRowText(listImage, renderer, 10, kRowHeight * i - 22, node.text);
            // The same ten spots show other slots after scrolling, so state and label are renewed
            // on each pass.
            gScreenSpots.SetEnabled(i, node.choosable);
            gScreenSpots.SetLabel(i, node.text);
        }

        const eScreenWait wait =
            WaitOnScreen(canvas, handle.header, kBar, HandleTop(gOffset),
                         {{&quickImage.header, 100, 110}, {&listImage.header, 100, 200}});
        if (wait == eScreenWait::Quit) break;
        if (wait == eScreenWait::Drag) gOffset = OffsetForDrag(gInput.pointerY);

        if (gInput.action == ActionDecide)
        {
            const int32_t id = TakeDecidedSpot();
            // Stays -1 when the decision was an arrow or no known spot, and the list simply goes
            // round again.
            int32_t slot = -1;
            if (id == kIdUp)
                --gOffset;
            else if (id == kIdDown)
                ++gOffset;
            else if (id >= 1 && id <= kListRows)
                slot = ClampOffset(gOffset) + id;
            else if (id == kIdQuick)
                slot = 0;
            // Loading a slot listed as empty would only throw the running game away.
            if (slot >= 0 && (saveMode || gSaveNodes[slot].choosable))
            {
                // The screen closes after one attempt, even a failed one; the caller learns of it
                // from the result.
                result = saveMode ? SaveToSlot(slot) : LoadFromSlot(slot);
                done = true;
            }
            continue;
        }

        NavigateLiveSpots(gInput.action);
        switch (gInput.action)
        {
        case ActionCancel:
            done = true;
            break;
        case ActionPageUp:
            --gOffset;
            break;
        case ActionPageDown:
            ++gOffset;
            break;
        default:
            break;
        }
        gOffset = ClampOffset(gOffset);
        ClearInput();
    }

    // Every way out of the loop passes here, so no input or spot of this screen is left for the
    // next one.
    ClearInput();
    gScreenSpots.Clear();
    ActivateSpotTables(kSpotsOff);
    return result;
}

} // namespace mSaveForm
