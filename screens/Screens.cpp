/*
 * Plugs the screens into gSystemHooks, so script commands such as files and config reach them
 * through function pointers, which they test for null before calling.
 */
#include "screens/Screens.h"

#include "app/SystemHooks.h"
#include "screens/BacklogScreen.h"
#include "screens/ConfigDialog.h"
#include "screens/SaveScreen.h"
#include "screens/SaveSlots.h"

namespace
{

void RunSaveScreen()
{
    mSaveForm::Run(true);
}

bool RunLoadScreen()
{
    // The flag selects loading; RunSaveScreen passes true.
    return mSaveForm::Run(false);
}

void RunConfig()
{
    RunConfigDialog();
}

} // namespace

void InstallScreenHooks()
{
    gSystemHooks.runBacklog = mLogBox::Run;
    gSystemHooks.quickSave = QuickSave;
    gSystemHooks.runSaveScreen = RunSaveScreen;
    gSystemHooks.runLoadScreen = RunLoadScreen;
    gSystemHooks.runConfigDialog = RunConfig;
}
