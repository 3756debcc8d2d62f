#include "app/App.h"

#include "app/Cpu.h"
#include "app/Input.h"
#include "app/ProductInfo.h"
#include "platform/Platform.h"
#include "res/Archive.h"
#include "screens/Config.h"
#include "screens/SaveSlots.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "stage/Stage.h"

#include <string>

sAppState gApp;

namespace
{
// The single-instance guard's name.
const char* const kInstanceLockName = "TAMBERLY";
const int kFrameWidth = 800;
const int kFrameHeight = 600;

bool CreateMainWindow()
{
    // The title comes from "info.txt" in Shift-JIS; the window system wants UTF-8.
    std::string title;
    mPlatform::SjisToUtf8(gProductTitle, title);
    return mPlatform::Backend().CreateMainWindow(title.c_str(), kFrameWidth, kFrameHeight);
}
} // namespace

void RequestRestart()
{
    ClearRestoreRecord();
    gApp.restartRequested = true;
}

bool IsRunning() { return !gInput.quit; }

void ResetAppState() { gApp = sAppState{}; }

bool InitSystem()
{
    gApp.mmxAvailable = HasMmx();
    // No COM on this platform: the window is the first thing that can fail.
    if (!CreateMainWindow())
        return false;
    InitStage();
    char flags[] = "flags.txt";
    LoadVariableDefinitions(flags);
    return true;
}

void ShutdownSystem()
{
    mPlatform::cBackend& backend = mPlatform::Backend();
    if (backend.HasMainWindow())
        backend.DestroyMainWindow();
    ShutdownStage();
}

int RunProgram()
{
    // A second instance leaves at once, touching nothing of the running one. When the lock
    // cannot be had at all the program goes on without the guard.
    mPlatform::eLockResult lock = mPlatform::AcquireNamedLock(kInstanceLockName);
    if (lock == mPlatform::eLockResult::AlreadyHeld)
        return 0;

    ScanArchives();
    ReadProductInfo();
    InitSaveSlots();
    LoadConfig();

    if (InitSystem())
    {
        RequestRestart();
        while (IsRunning())
        {
            // Music and environment sound carry over into the next run.
            if (!RunScenario())
                break;
        }
    }
    ShutdownSystem();

    if (lock == mPlatform::eLockResult::Acquired)
        mPlatform::ReleaseNamedLock();
    return 0;
}
