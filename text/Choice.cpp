#include "text/Choice.h"

#include "app/Input.h"
#include "app/ReaderAids.h"
#include "app/Window.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "gfx/TextOut.h"
#include "res/Config.h"
#include "res/Log.h"
#include "spots/Map.h"
#include "spots/SpotTable.h"
#include "stage/Stage.h"
#include "text/MsgWindow.h"
#include "text/TextSurfaces.h"

#include <cstring>

namespace
{

// The list: buttons of 440 x 30 from (100, 160) down, a frame above and below.
constexpr int32_t kListX = 100;
constexpr int32_t kListY = 160;
constexpr int32_t kRowHeight = 30;
constexpr int32_t kTextWidth = 440;
constexpr int32_t kTextHeight = 180;
constexpr int32_t kItemFrames = 3;
constexpr int32_t kTextSize = 22;
constexpr int32_t kTextSpacing = 6;
constexpr int32_t kHalfWidthPixels = 11;
constexpr int32_t kTextTop = 4;

struct sChoiceState
{
    bool map = false;
    int32_t itemCount = 0;
};
sChoiceState gChoice;

cSprite gTextImage;
cSprite gTopFrame;
cSprite gBottomFrame;
// Made on first use: a renderer opens a font, which must not happen before the program runs.
cTextOut* gRenderer = nullptr;

cTextOut& Renderer()
{
    if (!gRenderer)
    {
        gRenderer = new cTextOut();
        gRenderer->SetFont(FaceGothic, kTextSize, kTextSpacing, false);
        gRenderer->colour[0] = gRenderer->colour[1] = gRenderer->colour[2] = 255;
    }
    return *gRenderer;
}

// Drawn by the spot tables right after the choice buttons.
void DrawChoiceFrame()
{
    if (gChoice.itemCount == 0) return;
    DrawAnchored(gScreenCanvas, gTopFrame, kListX, kListY, kAnchorBottomLeft);
    Draw(gScreenCanvas, gBottomFrame, kListX, kListY + kRowHeight * gChoice.itemCount);
    Draw(gScreenCanvas, gTextImage, kListX, kListY);
}

// Everything a choice leaves behind goes when its wait ends: the items, their texts, the
// map's icons and places.
void EndChoice()
{
    gChoice.itemCount = 0;
    gTextImage.Clear();
    mSpots::ClearMap();
}

// The question's line stays visible under the list: both boxes, the front one last.
void DrawQuestionBoxes()
{
    if (FrontTextBox() == 1)
    {
        TextBoxA().Draw();
        TextBoxB().Draw();
    }
    else
    {
        TextBoxB().Draw();
        TextBoxA().Draw();
    }
}

// Self-voicing reads the items (the list's texts, the map's places) as the choice appears; the
// item already under the pointer is not read again on its own.
void ReadItemsAloud()
{
    if (!OptionOn(kOptionSelfVoicing)) return;
    std::string items;
    for (uint32_t i = 0; i < gChoiceSpots.Count(); ++i)
    {
        const mSpots_Common::cSpot& spot = gChoiceSpots.SpotAt(i);
        if (spot.label.empty() || !spot.Navigable()) continue;
        if (!items.empty()) items += "\x81\x42"; // 。
        items += spot.label;
    }
    SpeakReplacing(items);
    TakeFocusSilently(LiveFocusLabel());
}

// True when the choice table holds a spot the reader can click: one with a solid pixel in
// its top frame, which is all the hit test looks at (a fully transparent picture, or more
// frames than rows, can never be hit).
bool AnythingToPick()
{
    for (uint32_t i = 0; i < gChoiceSpots.Count(); ++i)
    {
        const mSpots_Common::cSpot& spot = gChoiceSpots.SpotAt(i);
        if (spot.frames < 1 || !spot.image.header.pixels) continue;
        const int32_t rows = spot.FrameHeight();
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < spot.image.header.width; ++x)
                if (spot.image.IsOpaque(x, y)) return true;
    }
    return false;
}

} // namespace

bool InitChoiceGraphics()
{
    gWindowButtons.Clear();
    gTopFrame.Load("sys_select_top.png");
    gBottomFrame.Load("sys_select_bottom.png");
    SetChoiceFrameDrawer(DrawChoiceFrame);
    return true;
}

void ReloadChoiceFrames()
{
    gTopFrame.Load("sys_select_top.png");
    gBottomFrame.Load("sys_select_bottom.png");
}

void ShutdownChoiceGraphics()
{
    SetChoiceFrameDrawer(nullptr);
    EndChoice();
    gTopFrame.Free();
    gBottomFrame.Free();
    gTextImage.Free();
    delete gRenderer;
    gRenderer = nullptr;
}

bool BeginChoice(const char* mapName)
{
    gChoice.map = false;
    gChoice.itemCount = 0;
    if (mapName && mapName[0])
    {
        if (mSpots::LoadMap(mapName))
        {
            gChoice.map = true;
            return true;
        }
        LogMessage("select: map %s not loaded, the items form a list", mapName);
    }
    mSpots::ClearMap();
    // The items' text picture of the last list is taken again, cleared.
    if (gTextImage.header.pixels)
        gTextImage.Clear();
    else
        gTextImage.Create(ImageAbgr, kTextWidth, kTextHeight);
    return false;
}

bool IsMapChoice()
{
    return gChoice.map;
}

bool AddChoiceItem(int32_t itemNumber, const char* text)
{
    const int32_t k = gChoice.itemCount;
    const uint32_t before = gChoiceSpots.Count();
    gChoiceSpots.Add(kItemFrames, itemNumber, "sys_select_item.png", kListX, kListY + kRowHeight * k);
    // A full table refuses the button; the list must not grow a row that has none.
    if (gChoiceSpots.Count() == before)
    {
        LogMessage("select: item %d left out, the list holds %u items", itemNumber, mSpots_Common::kMaxSpots);
        return false;
    }
    gChoice.itemCount = k + 1;

    cTextOut& renderer = Renderer();
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    renderer.x = (kTextWidth - kHalfWidthPixels * length) / 2;
    renderer.y = kRowHeight * k + kTextTop;
    if (length > 0) renderer.DrawString(gTextImage, text, false);
    if (text) gChoiceSpots.SetLabel(itemNumber, text);
    return true;
}

int32_t WaitChoice()
{
    const bool system = GetWindowMode() == kWindowSystem;
    if (!system) SetWindowMode(kWindowAdv);
    // With nothing to click the wait could only end through a system action, and in the
    // system window mode not even that: the choice is passed over with no item chosen.
    if (!AnythingToPick())
    {
        LogMessage("select: no item to choose, the choice is passed over");
        EndChoice();
        return 0;
    }

    const int32_t mode = system ? kSpotsSysChoice : kSpotsChoice;
    ActivateSpotTables(mode);
    ReadItemsAloud();
    while (PumpMessages(AccelChoosing, true))
    {
        // A system screen may have drawn over the choice: the first frame draws it anew.
        InvalidateFrame();
        while (PumpMessages(AccelChoosing, true))
        {
            // Redrawn when the stage moves or input came in (the pointer over an item).
            if (FrameDue(StageChanging()))
            {
                UpdateStage(false);
                if (!gChoice.map) DrawQuestionBoxes();
                DrawLiveSpotTables();
                Present();
            }
            if (gInput.action != 0) break;
        }
        if (gInput.quit) break;
        if (gInput.action == ActionDecide)
        {
            int32_t chosen = gInput.actionValue;
            ClearInput();
            // Decide from a key or a pad button takes the item under the pointer.
            if (chosen == 0)
            {
                uint8_t action = 0;
                PressLiveSpot();
                ReleaseLiveSpot(action, chosen);
            }
            if (chosen != 0)
            {
                StopReading();
                EndChoice();
                return chosen;
            }
        }
        NavigateLiveSpots(gInput.action);
        if (HandleSystemAction(AccelChoosing)) break;
        ClearInput();
        ActivateSpotTables(mode);
    }
    ClearInput();
    EndChoice();
    return 0;
}

void CancelChoice()
{
    EndChoice();
}

int32_t ChoiceItemCount()
{
    return gChoice.itemCount;
}

const cSprite& ChoiceTextImage()
{
    return gTextImage;
}

void ResetChoices()
{
    ShutdownChoiceGraphics();
    gChoice = sChoiceState{};
}
