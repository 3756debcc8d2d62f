// The desktop backend's events and input: the event queue translated into the seam's events,
// waiting for the next one, the keyboard's modifiers, the pointer, and the joystick.
#include "platform/sdl/SdlBackend.h"
#include "platform/System.h"
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>

namespace mPlatform
{

bool cSdlBackend::PollEvent(sEvent& ev)
{
    if (quitPending)
    {
        quitPending = false;
        ev = sEvent{};
        ev.type = eEventType::Quit;
        return true;
    }
    // A quit signal asks the window to close; with no window left it is the quit message.
    if (TakeQuitSignal())
    {
        ev = sEvent{};
        ev.type = window ? eEventType::CloseRequest : eEventType::Quit;
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (Translate(e, ev)) return true;
    }
    return false;
}

// Starting the joystick subsystem scans the system's input devices, which the first frame need
// not wait for: it starts at the first rest between frames, or at the second read of the pad
// where frames never rest. A pad is seen from then on, as one plugged in then would be.
void cSdlBackend::StartJoystick()
{
    if (joystickStarted) return;
    joystickStarted = true;
    // No joystick: the program runs on without one.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    // The pads found are announced as added. Nothing reads those events, and they must not
    // cut short the rest in which they came.
    SDL_FlushEvent(SDL_JOYDEVICEADDED);
}

void cSdlBackend::WaitEvent()
{
    StartJoystick();
    SDL_WaitEventTimeout(nullptr, 10);
}

bool cSdlBackend::PacedFrames() const
{
    return true;
}

void cSdlBackend::WaitEventUntil(uint32_t deadline)
{
    StartJoystick();
    const int32_t left = static_cast<int32_t>(deadline - SDL_GetTicks());
    if (left <= 0) return;
    // Drivers with a window system block on their connection and wake at the first event;
    // the others (dummy, offscreen) have no events worth waking for but pushed ones.
    if (waitableEvents)
        SDL_WaitEventTimeout(nullptr, left);
    else
        SDL_Delay(static_cast<uint32_t>(left));
}

void cSdlBackend::PostCloseRequest()
{
    if (!window) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

uint32_t cSdlBackend::ModifierState()
{
    return TranslateSdlMods(SDL_GetModState());
}

bool cSdlBackend::SamplePointer(int32_t& x, int32_t& y, bool& leftDown)
{
    if (!window) return false;
    int wx = 0, wy = 0;
    uint32_t buttons = SDL_GetMouseState(&wx, &wy);
    leftDown = (buttons & SDL_BUTTON_LMASK) != 0;
    ToFrame(wx, wy, x, y);
    return true;
}

bool cSdlBackend::WarpPointer(int32_t x, int32_t y)
{
    if (!window) return false;
    // The frame may be scaled into the window: the pointer goes to the window point that
    // shows the frame position.
    int32_t wx = x, wy = y;
    ToWindow(x, y, wx, wy);
    SDL_WarpMouseInWindow(window, wx, wy);
    return true;
}

bool cSdlBackend::ReadJoystick(sJoystickState& state)
{
    if (!joystickStarted && ++joystickReads >= 2) StartJoystick();
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return false;
    if (joystick && !SDL_JoystickGetAttached(joystick))
    {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (!joystick && SDL_NumJoysticks() > 0) joystick = SDL_JoystickOpen(0);
    if (!joystick) return false;
    // SDL's axes run from -32768 to 32767; the poll wants 0 to 65535.
    int axes = SDL_JoystickNumAxes(joystick);
    state.x = axes > 0 ? static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, 0) + 32768) : 32768;
    state.y = axes > 1 ? static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, 1) + 32768) : 32768;
    state.buttons = 0;
    state.buttonCount = std::max(SDL_JoystickNumButtons(joystick), 0);
    int count = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetButton(joystick, i)) state.buttons |= 1u << i;
    return true;
}

bool cSdlBackend::Translate(const SDL_Event& e, sEvent& ev)
{
    ev = sEvent{};
    if (e.type == menuEvent)
    {
        ev.type = eEventType::MenuItem;
        ev.value = e.user.code;
        return true;
    }
    switch (e.type)
    {
    case SDL_QUIT:
        // SDL reports a close of the last window as a quit request; treat it as a close
        // request while the window exists, and as the quit message once it is gone.
        ev.type = window ? eEventType::CloseRequest : eEventType::Quit;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            ev.type = eEventType::CloseRequest;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            active = true;
            ev.type = eEventType::FocusGained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            active = false;
            ev.type = eEventType::FocusLost;
            return true;
        // A new size needs the picture scaled afresh; what the window shows is no longer
        // the last frame presented, so the next one goes out whole.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            shownCurrent = false;
            ev.type = eEventType::Exposed;
            return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
            ev.type = eEventType::MaximizeRequest;
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        ev.type = e.type == SDL_KEYDOWN ? eEventType::KeyDown : eEventType::KeyUp;
        ev.key = TranslateSdlKey(e.key.keysym.sym);
        ev.mods = TranslateSdlMods(e.key.keysym.mod);
        ev.repeat = e.key.repeat != 0;
        return ev.key != KeyNone;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? eEventType::MouseDown : eEventType::MouseUp;
        ev.button = e.button.button == SDL_BUTTON_LEFT    ? MouseLeft
                    : e.button.button == SDL_BUTTON_RIGHT ? MouseRight
                                                          : MouseMiddle;
        ToFrame(e.button.x, e.button.y, ev.x, ev.y);
        ev.mods = TranslateSdlMods(SDL_GetModState());
        return true;
    case SDL_MOUSEMOTION:
        ev.type = eEventType::MouseMove;
        ToFrame(e.motion.x, e.motion.y, ev.x, ev.y);
        return true;
    case SDL_MOUSEWHEEL:
        if (e.wheel.y == 0) return false;
        ev.type = eEventType::MouseWheel;
        ev.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        return true;
    default:
        return false;
    }
}

} // namespace mPlatform
