// The pictures and the text colour that every message box shares, loaded by SetWindowStyle.
#pragma once

#include "gfx/Sprite.h"

#include <cstdint>

struct sWindowArt
{
    cSprite base;         // "sys_msgbox_base.png"
    cSprite lowerOverlay; // "sys_msgbox_01.png"
    cSprite upperOverlay; // "sys_msgbox_02.png"
    cSprite autoIcon;     // "sys_state_auto.png"
    cSprite skipIcon;     // "sys_state_skip.png"
    uint8_t textColour[3] = {255, 255, 255};
};

extern sWindowArt gWindowArt;
