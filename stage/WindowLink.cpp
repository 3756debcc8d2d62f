/*
 * Passes the stage's questions and style changes straight to the message window's functions.
 */
#include "stage/WindowLink.h"

#include "text/MsgWindow.h"

bool StageWindowIsSystem()
{
    return GetWindowMode() == kWindowSystem;
}

int32_t StageWindowStyle()
{
    return GetWindowStyle();
}

void StageSetWindowStyle(int32_t style)
{
    SetWindowStyle(style);
}
