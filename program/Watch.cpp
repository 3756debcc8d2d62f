#include "program/Watch.h"

#include "app/SystemHooks.h"
#include "platform/FileWatch.h"
#include "platform/Backend.h"
#include "res/Archive.h"
#include "screens/Rollback.h"
#include "app/RunState.h"
#include "text/Choice.h"

namespace
{

// An editor saves in several steps (a temporary file, a rename): the reload waits until the
// folder has been still this long.
constexpr uint32_t kSettleMs = 200;

struct sWatch
{
    mPlatform::cFileWatch files;
    bool changed = false;    // a change seen and not yet reloaded
    uint32_t lastChange = 0; // when the last one was seen
};
sWatch gWatch;

bool FilesChanged()
{
    const uint32_t now = mPlatform::GetTicks();
    if (gWatch.files.Changed())
    {
        gWatch.changed = true;
        gWatch.lastChange = now;
    }
    return gWatch.changed && now - gWatch.lastChange >= kSettleMs;
}

bool ReloadPage()
{
    gWatch.changed = false;
    // Archives and loose files as they are now; the pictures the program keeps loaded are
    // read again by the replay (stage, window) or here (the choice list's frame).
    ScanArchives();
    ReloadChoiceFrames();
    if (mRollback::ReplayPage()) return true;
    // No page has begun yet: the story starts again.
    RequestRestart();
    return true;
}

} // namespace

bool StartWatching(const std::string& dataFolder)
{
    StopWatching();
    if (!gWatch.files.Start(dataFolder.c_str())) return false;
    gSystemHooks.filesChanged = FilesChanged;
    gSystemHooks.reloadPage = ReloadPage;
    return true;
}

void StopWatching()
{
    gWatch.files.Stop();
    gWatch.changed = false;
    gSystemHooks.filesChanged = nullptr;
    gSystemHooks.reloadPage = nullptr;
}
