#include "stage/WindowLink.h"

#include "stage/Stage.h"
#include "text/MsgWindow.h"

namespace
{
int32_t gWindowStyle = 1;

// Tint of each window style 1 normal, 2 night, 3 evening: red, green, blue offsets.
const int32_t kStyleTint[3][3] = {{0, 0, 0}, {-22, -16, 0}, {0, -15, -20}};
} // namespace

bool StageWindowIsSystem() { return GetWindowMode() == kWindowSystem; }

int32_t StageWindowStyle() { return gWindowStyle; }

void StageSetWindowStyle(int32_t style)
{
    if (style < 1 || style > 3)
        style = 1;
    gWindowStyle = style;
    SetWindowStyle(style);
    // The window sets the same preset; setting it here as well keeps the stage right
    // whatever the window does with its images.
    const int32_t* tint = kStyleTint[style - 1];
    SetTint(tint[0], tint[1], tint[2]);
}

void ResetStageWindowStyle() { gWindowStyle = 1; }
