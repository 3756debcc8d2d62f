/*
 * Thin forwards to the window and input code, holding no state.
 */
#include "stage/FrameLoop.h"

#include "app/Input.h"
#include "app/Window.h"

bool StagePump()
{
    return PumpMessages(AccelReading, false);
}

bool StageSkipping()
{
    return Skipping();
}

void StagePresent()
{
    Present();
}
