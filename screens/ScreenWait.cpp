/*
 * Redraws a list screen from scratch each frame and polls gInput until something ends the wait;
 * after an Action result, TakeDecidedSpot can turn a decide into a spot id.
 */
#include "screens/ScreenWait.h"

#include "app/Input.h"
#include "app/Window.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "spots/SpotTable.h"

eScreenWait WaitOnScreen(const cCanvas& background, const sImageHeader& handle, const sScrollBar& bar,
                         int32_t handleTop, std::initializer_list<sScreenOverlay> overlays)
{
    while (PumpMessages(AccelScreen, true))
    {
        CopyFrame(gScreenCanvas, background);
        DrawLiveSpotTables();
        Draw(gScreenCanvas.header, handle, bar.left, handleTop);
        for (const sScreenOverlay& overlay : overlays)
            Draw(gScreenCanvas.header, *overlay.image, overlay.x, overlay.y);
        Present();
        // The edges count as inside. Drag is tested first, so an action from the same frame stays
        // in gInput.
        if (gInput.leftDown && gInput.pointerX >= bar.left && gInput.pointerX <= bar.right &&
            gInput.pointerY >= bar.top && gInput.pointerY <= bar.bottom)
            return eScreenWait::Drag;
        if (gInput.action != 0) return eScreenWait::Action;
    }
    return eScreenWait::Quit;
}

int32_t TakeDecidedSpot()
{
    // Read before ClearInput, which would wipe it.
    const int32_t id = gInput.actionValue;
    ClearInput();
    if (id != 0) return id;
    gScreenSpots.Press();
    return gScreenSpots.Release();
}
