// The frame loop that the list screens (backlog, save and load) share while they wait: the
// screen's own picture, the live spots, the scroll handle and the screen's texts each
// frame, until the left button goes down on the scroll bar or an action arrives.
#pragma once

#include "gfx/Canvas.h"
#include "gfx/Image.h"

#include <cstdint>
#include <initializer_list>

struct sScrollBar
{
    int32_t left, right, top, bottom;
};

// A picture drawn over the screen at (x, y) every frame.
struct sScreenOverlay
{
    const sImageHeader* image;
    int32_t x, y;
};

enum class eScreenWait
{
    Quit,   // the program is ending
    Drag,   // the left button is down on the bar: gInput.pointerY says where
    Action, // gInput.action holds what the reader asked for
};

eScreenWait WaitOnScreen(const cCanvas& background, const sImageHeader& handle, const sScrollBar& bar,
                         int32_t handleTop, std::initializer_list<sScreenOverlay> overlays);

// The spot a decide action names, the input then cleared: a click gives its spot, a decide
// key the spot under the pointer (0 when there is none).
int32_t TakeDecidedSpot();
