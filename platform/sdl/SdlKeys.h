// Translation of SDL's key codes and modifier bits into the platform seam's own.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace mPlatform
{

int32_t TranslateSdlKey(SDL_Keycode sym);
uint32_t TranslateSdlMods(uint16_t mod);

} // namespace mPlatform
