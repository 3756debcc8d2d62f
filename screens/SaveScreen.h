// The save screen and the load screen: one screen in two modes, the quick-save row above a
// list of ten of the fifty slots with a scroll bar.
#pragma once

#include <cstdint>
#include <string>

namespace mSaveForm
{

// One slot as the screen lists it.
class cSaveNode
{
  public:
    std::string text; // "%2d: date - title『subtitle』", or "%2d:" for an empty slot
    bool choosable = false;
};

extern cSaveNode gSaveNodes[51];

// Rebuilds the 51 rows from the slot header table.
void BuildRows(bool saveMode);
// Runs the screen until the player saves, loads or cancels; the result of the save or load,
// false when cancelled or when the program quits.
bool Run(bool saveMode);

// The list offset n (0..40) while the screen runs, the handle's top for an offset and the
// offset a drag on the bar at pointer height y asks for.
int32_t ListOffset();
int32_t HandleTop(int32_t offset);
int32_t OffsetForDrag(int32_t y);

} // namespace mSaveForm
