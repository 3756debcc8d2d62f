// The backlog screen: the last lines of text over the darkened scene, five rows at a time,
// with a scroll bar, and a row's voice played again by clicking it.
#pragma once

#include <cstdint>

namespace mLogBox
{

// Runs the screen until the player leaves it (Cancel) or the program quits.
void Run();

// The scroll offset s (0..49) while the screen runs, and the handle's top for an offset.
int32_t ScrollOffset();
int32_t HandleTop(int32_t offset);
// The offset a drag on the bar at pointer height y asks for, within 0..49.
int32_t OffsetForDrag(int32_t y);

} // namespace mLogBox
