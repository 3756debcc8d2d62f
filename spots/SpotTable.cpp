/*
 * Holds three tables of clickable pictures and decides which of them react to the pointer and the
 * cursor keys. ActivateSpotTables sets the shared live flags and the enabled window buttons for a
 * mode; pressing, releasing, navigating and drawing then consult those flags. A click takes two
 * steps: Press stores the id under the pointer in its table, and Release reports it only if the
 * pointer is over the same id again. InstallSpotHooks connects this to the input layer, and
 * ResetSpotTables undoes that and frees the pictures.
 */
#include "spots/SpotTable.h"

#include "app/Input.h"
#include "app/SystemHooks.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "platform/Backend.h"

#include <cstdlib>

using namespace mSpots_Common;

cSpotTable gScreenSpots;
cSpotTable gChoiceSpots;
cSpotTable gWindowButtons;

namespace
{

// ActivateSpotTables rewrites all three flags on every call, so nothing carries over from the
// previous mode.
struct sLiveFlags
{
    bool screen = false;
    bool choice = false;
    bool windowButtons = false;
};
sLiveFlags gLive;

void (*gChoiceFrameDrawer)() = nullptr;

// Window buttons enabled by the text and choice modes (their ids are action codes).
constexpr int32_t kTextButtons[] = {ActionAutoMode, ActionSkipMode};
constexpr int32_t kChoiceButtons[] = {ActionHideWindow, ActionSaveScreen, ActionLoadScreen, ActionBacklog,
                                      ActionConfig};

} // namespace

namespace mSpots_Common
{

void cSpot::Reset()
{
    image.Free();
    overlay.Free();
    frames = 0;
    disabled = 0;
    navigationSkip = 0;
}

// The division drops any remainder: a picture 100 high with 3 frames gives 33. The test on frames
// also keeps an unused spot from dividing by zero.
int32_t cSpot::FrameHeight() const
{
    return frames < 1 ? 0 : image.header.height / frames;
}

bool cSpot::Hit(int32_t px, int32_t py) const
{
    if (frames < 1) return false;
    const int32_t dx = px - x, dy = py - y;
    // Only the top frame counts, whichever frame is drawn.
    if (dy >= FrameHeight()) return false;
    return image.IsOpaque(dx, dy);
}

void cSpot::Draw(int32_t hoverId, bool buttonHeld) const
{
    // Add sets frames before it loads the picture, so a failed load leaves frames positive with no
    // pixels; both must be checked.
    if (frames < 1 || !image.header.pixels) return;
    int32_t frame = kFrameNormal;
    if (id == hoverId) frame = buttonHeld ? kFramePressed : kFrameHovered;
    if (frames >= 4 && disabled) frame = kFrameDisabled;
    // Images with fewer frames fall back to their last one: a held two-frame spot asks for frame 2
    // and gets frame 1.
    if (frame > frames - 1) frame = frames - 1;
    const int32_t h = FrameHeight();
    DrawRect(gScreenCanvas, image, x, y, image.header.width, h, 0, frame * h);
    // The leading :: is needed because the member Draw hides the free function of that name.
    if (id == hoverId && overlay.header.pixels) ::Draw(gScreenCanvas, overlay, overlayX, overlayY);
}

void cSpotTable::Clear()
{
    for (cSpot& spot : spots)
        spot.Reset();
    count = 0;
    pressedId = 0;
}

bool cSpotTable::Add(int32_t frames, int32_t id, const char* imageName, int32_t x, int32_t y)
{
    if (count >= kMaxSpots) return false;
    cSpot& spot = spots[count++];
    spot.id = id;
    // Reset zeroes frames, so it has to run before frames is set below.
    spot.Reset();
    spot.x = x;
    spot.y = y;
    spot.frames = frames;
    return spot.image.Load(imageName);
}

bool cSpotTable::AddWithOverlay(int32_t frames, int32_t id, const char* imageName, int32_t x, int32_t y,
                                const char* overlayName, int32_t overlayX, int32_t overlayY)
{
    // If the main picture fails, the overlay is not even tried. If only the overlay fails, the
    // spot still works without it.
    if (!Add(frames, id, imageName, x, y)) return false;
    cSpot& spot = spots[count - 1];
    spot.overlayX = overlayX;
    spot.overlayY = overlayY;
    return spot.overlay.Load(overlayName);
}

void cSpotTable::SetEnabled(int32_t id, bool enabled)
{
    for (uint32_t i = 0; i < count; ++i)
        if (spots[i].id == id) spots[i].disabled = enabled ? 0 : 1;
}

void cSpotTable::DisableAll()
{
    for (uint32_t i = 0; i < count; ++i)
        spots[i].disabled = 1;
}

void cSpotTable::SetNavigationSkip(int32_t id)
{
    for (uint32_t i = 0; i < count; ++i)
        if (spots[i].id == id) spots[i].navigationSkip = 1;
}

// Scans from the first spot up, the reverse of the drawing order, so that where spots overlap the
// one on top gets the hit.
int32_t cSpotTable::HitIndex(int32_t px, int32_t py) const
{
    for (uint32_t i = 0; i < count; ++i)
        if (spots[i].Hit(px, py)) return int32_t(i);
    return -1;
}

int32_t cSpotTable::HitTest() const
{
    // 0 stands for no spot, so a spot whose id is 0 can be drawn but never chosen.
    const int32_t i = HitIndex(gInput.pointerX, gInput.pointerY);
    return i < 0 ? 0 : spots[i].id;
}

int32_t cSpotTable::Press()
{
    pressedId = HitTest();
    return pressedId;
}

int32_t cSpotTable::Release() const
{
    const int32_t id = HitTest();
    return id == pressedId ? id : 0;
}

void cSpotTable::Draw(int32_t hoverId) const
{
    // Last to first, so that the first spot added lies on top.
    for (uint32_t i = count; i-- > 0;)
        spots[i].Draw(hoverId, gInput.leftDown);
}

void cSpotTable::Navigate(uint8_t& action) const
{
    if (action < ActionLeft || action > ActionDown) return;

    const int32_t under = HitIndex(gInput.pointerX, gInput.pointerY);
    int32_t px = gInput.pointerX, py = gInput.pointerY;
    if (under >= 0)
    {
        px = spots[under].CentreX();
        py = spots[under].CentreY();
    }
    // With the pointer on no spot, marked spots are passed over, so such a move never turns into a
    // scroll.
    bool off = under < 0;

    // The nearest spot in the direction of the action: across the direction, distance counts
    // double; along it, once.
    const bool horizontal = action == ActionLeft || action == ActionRight;
    int32_t chosen = -1;
    int32_t bestFirst = 0, bestSecond = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const cSpot& spot = spots[i];
        if (int32_t(i) == under || !spot.Navigable()) continue;
        if (off && spot.navigationSkip) continue;
        const int32_t cx = spot.CentreX(), cy = spot.CentreY();
        const bool ahead = (action == ActionLeft && cx < px) || (action == ActionRight && cx > px) ||
                           (action == ActionUp && cy < py) || (action == ActionDown && cy > py);
        if (!ahead) continue;
        const int32_t dx = std::abs(px - cx), dy = std::abs(py - cy);
        // Going right from (100, 100), a spot at (200, 100) has b = 0 + 50 = 50 and one at (140,
        // 140) has b = 40 + 20 = 60. The first wins although it is farther away, because it lies
        // straight ahead.
        const int32_t a = dx + dy / 2, b = dy + dx / 2;
        const int32_t first = horizontal ? b : a, second = horizontal ? a : b;
        // Equal first distances are settled by the second; if that ties too, the spot added later
        // wins.
        if (chosen < 0 || first < bestFirst || (first == bestFirst && second <= bestSecond))
        {
            chosen = int32_t(i);
            bestFirst = first;
            bestSecond = second;
        }
    }

    if (chosen < 0)
    {
        // Nothing that way: the nearest spot that navigation may land on.
        off = true;
        // The spot under the pointer takes part here at distance 0, so at the edge of a table the
        // pointer normally just returns to its centre. Only a marked spot is left for another one.
        int64_t best = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const cSpot& spot = spots[i];
            if (!spot.Navigable() || spot.navigationSkip) continue;
            const int64_t dx = px - spot.CentreX(), dy = py - spot.CentreY();
            const int64_t d = dx * dx + dy * dy;
            if (chosen < 0 || d <= best)
            {
                chosen = int32_t(i);
                best = d;
            }
        }
        if (chosen < 0) return;
    }

    // Left or Right onto a marked spot changes neither the action nor the pointer.
    if (!off && spots[chosen].navigationSkip)
    {
        if (action == ActionDown) action = ActionPageDown;
        if (action == ActionUp) action = ActionPageUp;
        return;
    }
    mPlatform::Backend().WarpPointer(spots[chosen].CentreX(), spots[chosen].CentreY());
}

} // namespace mSpots_Common

void ActivateSpotTables(int32_t mode)
{
    // Everything is disabled first so that buttons of the former mode do not linger: going from
    // text to choice leaves auto and skip disabled and the other five enabled. Buttons must
    // already be in the table, as SetEnabled ignores unknown ids.
    gWindowButtons.DisableAll();
    gLive.screen = mode == kSpotsScreen;
    gLive.choice = mode == kSpotsChoice || mode == kSpotsSysChoice;
    gLive.windowButtons = false;
    if (mode == kSpotsText)
        for (int32_t id : kTextButtons)
            gWindowButtons.SetEnabled(id, true);
    if (mode == kSpotsText || mode == kSpotsChoice)
    {
        for (int32_t id : kChoiceButtons)
            gWindowButtons.SetEnabled(id, true);
        gLive.windowButtons = true;
    }
}

bool PressLiveSpot()
{
    if (gInput.readMode != ReadNormal) return false;
    // Tables are asked from the topmost drawn to the lowest, and the first to take the press ends
    // the search.
    if (gLive.windowButtons && gWindowButtons.Press() != 0) return true;
    if (gLive.choice && gChoiceSpots.Press() != 0) return true;
    if (gLive.screen && gScreenSpots.Press() != 0) return true;
    return false;
}

bool ReleaseLiveSpot(uint8_t& action, int32_t& chosenId)
{
    int32_t id = gWindowButtons.Release();
    if (gLive.windowButtons && id != 0)
    {
        // The id becomes the action unchanged, so window button ids must fit in 8 bits.
        action = static_cast<uint8_t>(id);
        return true;
    }
    id = gChoiceSpots.Release();
    if (gLive.choice && id != 0)
    {
        chosenId = id;
        action = ActionDecide;
        return true;
    }
    id = gScreenSpots.Release();
    if (gLive.screen && id != 0)
    {
        chosenId = id;
        action = ActionDecide;
        return true;
    }
    return false;
}

// No mode makes both tables live, so at most one of them moves the pointer. Window buttons are not
// reached by cursor keys.
void NavigateLiveSpots(uint8_t& action)
{
    if (gLive.choice) gChoiceSpots.Navigate(action);
    if (gLive.screen) gScreenSpots.Navigate(action);
}

void DrawLiveSpotTables()
{
    const int32_t a = gLive.screen ? gScreenSpots.HitTest() : 0;
    const int32_t b = gLive.choice ? gChoiceSpots.HitTest() : 0;
    const int32_t c = gLive.windowButtons ? gWindowButtons.HitTest() : 0;
    // Passing 0 as the hovered id suppresses the highlight when a table drawn above has a spot
    // under the pointer, so only one table shows a hover.
    if (gLive.screen) gScreenSpots.Draw(b != 0 ? 0 : a);
    if (gLive.choice)
    {
        gChoiceSpots.Draw(c != 0 ? 0 : b);
        if (gChoiceFrameDrawer) gChoiceFrameDrawer();
    }
    if (gLive.windowButtons && !Skipping() && !AutoMode()) gWindowButtons.Draw(c);
}

bool IsChoiceTableLive()
{
    return gLive.choice;
}
bool IsScreenTableLive()
{
    return gLive.screen;
}
bool IsWindowButtonTableLive()
{
    return gLive.windowButtons;
}

void SetChoiceFrameDrawer(void (*drawer)())
{
    gChoiceFrameDrawer = drawer;
}

void InstallSpotHooks()
{
    gSystemHooks.pressLiveSpot = PressLiveSpot;
    gSystemHooks.releaseLiveSpot = ReleaseLiveSpot;
    gSystemHooks.activateSpotTables = ActivateSpotTables;
}

void ResetSpotTables()
{
    // Each hook is removed only while it still points here, so one installed by other code in the
    // meantime survives.
    if (gSystemHooks.pressLiveSpot == PressLiveSpot) gSystemHooks.pressLiveSpot = nullptr;
    if (gSystemHooks.releaseLiveSpot == ReleaseLiveSpot) gSystemHooks.releaseLiveSpot = nullptr;
    if (gSystemHooks.activateSpotTables == ActivateSpotTables) gSystemHooks.activateSpotTables = nullptr;
    gScreenSpots.Clear();
    gChoiceSpots.Clear();
    gWindowButtons.Clear();
    gLive = sLiveFlags{};
}
