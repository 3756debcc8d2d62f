/*
 * Holds the flags that end a scenario; running depends on quit alone.
 */
#include "app/RunState.h"

#include "app/Input.h"

sAppState gApp;

void RequestRestart()
{
    gApp.freshStartRequested = true;
    gApp.restartRequested = true;
}

bool IsRunning()
{
    return !gInput.quit;
}

void ResetAppState()
{
    gApp = sAppState{};
}
