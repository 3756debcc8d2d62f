// What the stage needs to know of the message window: whether it is in system mode (the
// stage then keeps animating and fading whatever the settings say) and its style, which
// is saved with the stage and sets the tint.
#pragma once

#include <cstdint>

bool StageWindowIsSystem();
int32_t StageWindowStyle();
void StageApplyWindowStyle(int32_t style);
