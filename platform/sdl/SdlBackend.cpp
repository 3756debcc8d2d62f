// The desktop backend on SDL2: the main window, its events and the presented frame.
#include "platform/Platform.h"

#include <SDL.h>

namespace mPlatform
{

namespace
{

int32_t TranslateKey(SDL_Keycode sym)
{
    if (sym >= SDLK_a && sym <= SDLK_z)
        return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return KeyF1 + (sym - SDLK_F1);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return KeyPad0 + 1 + (sym - SDLK_KP_1);
    switch (sym)
    {
    case SDLK_RETURN: return KeyReturn;
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_SPACE: return KeySpace;
    case SDLK_TAB: return KeyTab;
    case SDLK_BACKSPACE: return KeyBackspace;
    case SDLK_UP: return KeyUp;
    case SDLK_DOWN: return KeyDown;
    case SDLK_LEFT: return KeyLeft;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_PAGEUP: return KeyPageUp;
    case SDLK_PAGEDOWN: return KeyPageDown;
    case SDLK_HOME: return KeyHome;
    case SDLK_END: return KeyEnd;
    case SDLK_INSERT: return KeyInsert;
    case SDLK_DELETE: return KeyDelete;
    case SDLK_KP_0: return KeyPad0;
    case SDLK_KP_ENTER: return KeyPadEnter;
    case SDLK_KP_PLUS: return KeyPadPlus;
    case SDLK_KP_MINUS: return KeyPadMinus;
    case SDLK_KP_MULTIPLY: return KeyPadMultiply;
    case SDLK_KP_DIVIDE: return KeyPadDivide;
    case SDLK_KP_PERIOD: return KeyPadPeriod;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return KeyAlt;
    default: return KeyNone;
    }
}

uint32_t TranslateMods(uint16_t mod)
{
    uint32_t m = 0;
    if (mod & KMOD_SHIFT)
        m |= ModShift;
    if (mod & KMOD_CTRL)
        m |= ModControl;
    if (mod & KMOD_ALT)
        m |= ModAlt;
    return m;
}

class cSdlBackend : public cBackend
{
  public:
    cSdlBackend() { SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS); }

    ~cSdlBackend() override
    {
        DestroyWindowObjects();
        SDL_Quit();
    }

    uint32_t GetTicks() override { return SDL_GetTicks(); }
    void SleepMs(uint32_t ms) override { SDL_Delay(ms); }

    bool CreateMainWindow(const char* titleUtf8, int width, int height) override
    {
        if (window)
            return true;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        window = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_SHOWN);
        if (!window)
            return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer)
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, width, height);
        frameWidth = width;
        frameHeight = height;
        active = true;
        return true;
    }

    void DestroyMainWindow() override
    {
        if (!window)
            return;
        DestroyWindowObjects();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    bool HasMainWindow() const override { return window != nullptr; }
    bool IsActive() const override { return active; }

    void SetWindowTitle(const char* titleUtf8) override
    {
        if (window)
            SDL_SetWindowTitle(window, titleUtf8 ? titleUtf8 : "");
    }

    bool PollEvent(sEvent& ev) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
            ev = sEvent{};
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
                case SDL_WINDOWEVENT_CLOSE: ev.type = eEventType::CloseRequest; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: active = true; ev.type = eEventType::FocusGained; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: active = false; ev.type = eEventType::FocusLost; return true;
                case SDL_WINDOWEVENT_EXPOSED: ev.type = eEventType::Exposed; return true;
                case SDL_WINDOWEVENT_MAXIMIZED: ev.type = eEventType::MaximizeRequest; return true;
                default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ev.type = e.type == SDL_KEYDOWN ? eEventType::KeyDown : eEventType::KeyUp;
                ev.key = TranslateKey(e.key.keysym.sym);
                ev.mods = TranslateMods(e.key.keysym.mod);
                ev.repeat = e.key.repeat != 0;
                if (ev.key != KeyNone)
                    return true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ev.type = e.type == SDL_MOUSEBUTTONDOWN ? eEventType::MouseDown : eEventType::MouseUp;
                ev.button = e.button.button == SDL_BUTTON_LEFT    ? MouseLeft
                            : e.button.button == SDL_BUTTON_RIGHT ? MouseRight
                                                                  : MouseMiddle;
                ev.x = e.button.x;
                ev.y = e.button.y;
                ev.mods = TranslateMods(SDL_GetModState());
                return true;
            case SDL_MOUSEMOTION:
                ev.type = eEventType::MouseMove;
                ev.x = e.motion.x;
                ev.y = e.motion.y;
                return true;
            case SDL_MOUSEWHEEL:
                ev.type = eEventType::MouseWheel;
                ev.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                return true;
            default: break;
            }
        }
        return false;
    }

    void PostCloseRequest() override
    {
        if (!window)
            return;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    }

    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override
    {
        if (!renderer || !texture || !bgr || width != frameWidth || height != frameHeight)
            return;
        SDL_UpdateTexture(texture, nullptr, bgr, pitch);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    uint32_t ModifierState() override { return TranslateMods(SDL_GetModState()); }

  private:
    void DestroyWindowObjects()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int frameWidth = 0, frameHeight = 0;
    bool active = true;
};

} // namespace

cBackend* CreateDesktopBackend() { return new cSdlBackend(); }

} // namespace mPlatform
