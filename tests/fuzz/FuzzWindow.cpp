// "window.000", the window's placement and scaling: any bytes as the plain file (scrambled as
// the store writes it), read as start-up reads it; settings that were taken are written and
// read back unchanged.
#include "FuzzSupport.h"

#include "app/WindowSettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    mFuzz::PutSave("window.000", mFuzz::Bytes(data, size));
    sWindowSettings settings;
    if (!ReadWindowSettingsFile(settings)) return 0;
    if (!WriteWindowSettingsFile(settings)) std::abort();
    sWindowSettings again;
    if (!ReadWindowSettingsFile(again) || !(again == settings)) std::abort();
    return 0;
}
