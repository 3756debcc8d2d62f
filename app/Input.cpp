#include "app/Input.h"

#include "platform/Platform.h"

cInputState gInput;

bool PumpMessages(bool idle)
{
    mPlatform::cBackend& backend = mPlatform::Backend();
    mPlatform::sEvent ev;
    while (backend.PollEvent(ev))
    {
        switch (ev.type)
        {
        case mPlatform::eEventType::CloseRequest:
            // Nothing asks for confirmation: the window goes, and the quit message follows.
            backend.DestroyMainWindow();
            break;
        case mPlatform::eEventType::Quit: gInput.quit = true; break;
        default: break;
        }
    }
    if (gInput.quit)
        return false;
    if (idle || !backend.IsActive())
        backend.SleepMs(1);
    return true;
}

void ClearInput() { gInput.action = 0; }
