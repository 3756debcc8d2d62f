/*
 * Turns SDL key codes and modifier masks into the platform's own values, keeping no state between
 * calls. The backend's Translate runs both functions on each key event; mouse buttons and
 * ModifierState use the modifier half alone.
 */
#include "platform/sdl/SdlKeys.h"

#include "platform/Backend.h"

namespace mPlatform
{

int32_t TranslateSdlKey(SDL_Keycode sym)
{
    // Letters become their capital's ASCII code, with or without Shift: SDLK_c gives 'A' + 2,
    // which is 'C'.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    // Needs KeyF1 and its followers to be consecutive: SDLK_F5 gives KeyF1 + 4.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return KeyF1 + (sym - SDLK_F1);
    // The keypad's own keys, whatever Num Lock says.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return KeyPad0 + 1 + (sym - SDLK_KP_1);
    switch (sym)
    {
    case SDLK_RETURN:
        return KeyReturn;
    case SDLK_ESCAPE:
        return KeyEscape;
    case SDLK_SPACE:
        return KeySpace;
    case SDLK_TAB:
        return KeyTab;
    case SDLK_BACKSPACE:
        return KeyBackspace;
    case SDLK_UP:
        return KeyUp;
    case SDLK_DOWN:
        return KeyDown;
    case SDLK_LEFT:
        return KeyLeft;
    case SDLK_RIGHT:
        return KeyRight;
    case SDLK_PAGEUP:
        return KeyPageUp;
    case SDLK_PAGEDOWN:
        return KeyPageDown;
    case SDLK_HOME:
        return KeyHome;
    case SDLK_END:
        return KeyEnd;
    case SDLK_INSERT:
        return KeyInsert;
    case SDLK_DELETE:
        return KeyDelete;
    case SDLK_APPLICATION:
    case SDLK_MENU:
        return KeyApplication;
    // SDL numbers keypad 0 after keypad 9, so the range test above cannot cover it.
    case SDLK_KP_0:
        return KeyPad0;
    case SDLK_KP_ENTER:
        return KeyPadEnter;
    case SDLK_KP_PLUS:
        return KeyPadPlus;
    case SDLK_KP_MINUS:
        return KeyPadMinus;
    case SDLK_KP_MULTIPLY:
        return KeyPadMultiply;
    case SDLK_KP_DIVIDE:
        return KeyPadDivide;
    case SDLK_KP_PERIOD:
        return KeyPadPeriod;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return KeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return KeyControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return KeyAlt;
    // Translate drops the press and release of a key that ends here.
    default:
        return KeyNone;
    }
}

uint32_t TranslateSdlMods(uint16_t mod)
{
    uint32_t m = 0;
    // Each KMOD mask holds the left and right bits, so either key sets the flag; lock keys are
    // ignored.
    if (mod & KMOD_SHIFT) m |= ModShift;
    if (mod & KMOD_CTRL) m |= ModControl;
    if (mod & KMOD_ALT) m |= ModAlt;
    return m;
}

} // namespace mPlatform
