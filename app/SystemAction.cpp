// The system action dispatcher: the actions that a text or choice wait does not handle
// itself become calls of the screens, the display switch, the title and quit.
#include "app/RunState.h"
#include "app/Input.h"
#include "app/Popup.h"
#include "app/SystemHooks.h"
#include "app/Window.h"

namespace
{

constexpr int32_t kSystemWindowMode = 7;

// The stage alone, without the message window, until the next action (which it consumes).
void RunHiddenWindow()
{
    InvalidateFrame();
    while (PumpMessages(AccelScreen, true))
    {
        if (gInput.action != 0) break;
        if (!FrameDue(!gSystemHooks.stageChanging || gSystemHooks.stageChanging())) continue;
        if (gSystemHooks.updateStageWithoutWindow) gSystemHooks.updateStageWithoutWindow();
        Present();
    }
}

} // namespace

bool HandleSystemAction(eAccelSet set)
{
    if (gSystemHooks.messageWindowMode && gSystemHooks.messageWindowMode() == kSystemWindowMode) return false;
    if (gSystemHooks.activateSpotTables) gSystemHooks.activateSpotTables(0);

    while (gInput.action != 0)
    {
        uint8_t action = gInput.action;
        ClearInput();
        bool result = false;
        switch (action)
        {
        case ActionPopupMenu:
            // The chosen item arrives with the next pump as the new pending action.
            ShowPopupMenu();
            PumpMessages(set, false);
            continue;
        case ActionPageUp:
        case ActionBacklog:
            if (gSystemHooks.runBacklog) gSystemHooks.runBacklog();
            // A wheel turn down at the backlog's newest lines asks to step back a page.
            if (gInput.action == ActionPageBack) continue;
            break;
        case ActionPageBack:
        case ActionPageForward:
            // Only while text is read: never in a choice, a movie or the quiz.
            if (set == AccelReading && gSystemHooks.stepPage)
                result = gSystemHooks.stepPage(action == ActionPageBack ? -1 : 1);
            break;
        case ActionReloadPage:
            // While text is read or a choice waits; a screen, a movie or the quiz first ends.
            if ((set == AccelReading || set == AccelChoosing) && gSystemHooks.reloadPage)
                result = gSystemHooks.reloadPage();
            break;
        case ActionHideWindow:
            RunHiddenWindow();
            break;
        case ActionQuickSave:
            if (gSystemHooks.quickSave) gSystemHooks.quickSave();
            break;
        case ActionTitle:
            RequestRestart();
            result = true;
            break;
        case ActionSaveScreen:
            if (gSystemHooks.runSaveScreen) gSystemHooks.runSaveScreen();
            break;
        case ActionLoadScreen:
            result = gSystemHooks.runLoadScreen && gSystemHooks.runLoadScreen();
            break;
        case ActionConfig:
            if (gSystemHooks.runConfigDialog) gSystemHooks.runConfigDialog();
            break;
        case ActionQuit:
            PostCloseRequest();
            result = true;
            break;
        case ActionWindowed:
            SetDisplayMode(false);
            break;
        case ActionFullScreen:
            SetDisplayMode(true);
            break;
        default:
            break;
        }
        ClearInput();
        return result;
    }
    return false;
}
