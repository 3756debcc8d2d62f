// What the stage needs to know of the message window: whether it is in system mode (the
// stage then keeps animating and fading whatever the settings say) and its style, which
// is saved with the stage and sets the tint of character pictures.
#pragma once

#include <cstdint>

bool StageWindowIsSystem();
// 1 normal, 2 night, 3 evening.
int32_t StageWindowStyle();
// Sets the window style (a value outside 1..3 counts as 1): the message window's images
// and the stage tint of that style.
void StageSetWindowStyle(int32_t style);
