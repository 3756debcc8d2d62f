// The desktop backend on SDL2: the main window, its events, the presented frame, full screen,
// the joystick, and the popup menu through GTK on the same X11 display.
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/System.h"
#include "platform/Letterbox.h"
#include "platform/gtk/GtkDialog.h"
#include "platform/audio/Mixer.h"
#include "platform/gtk/GtkFormDialog.h"
#include "platform/gtk/GtkPopup.h"
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mPlatform
{

namespace
{

// The exclusive mode's pixel format by depth: 16 bits 5-6-5, 24 bits blue-green-red bytes,
// 32 bits blue-green-red-zero bytes (0x00RRGGBB words).
uint32_t SurfaceFormat(int depth)
{
    switch (depth)
    {
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 24:
        return SDL_PIXELFORMAT_BGR24;
    case 32:
        return SDL_PIXELFORMAT_RGB888;
    default:
        return SDL_PIXELFORMAT_UNKNOWN;
    }
}

// The depth a display mode stands for when its masks are one of the three we can fill.
int ModeDepth(uint32_t format)
{
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a)) return 0;
    int bytes = SDL_BYTESPERPIXEL(format);
    if (bytes == 2 && r == 0xF800 && g == 0x07E0 && b == 0x001F) return 16;
    if (bytes == 3 && ((r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF) || format == SDL_PIXELFORMAT_BGR24))
        return 24;
    if (bytes == 4 && r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF) return 32;
    return 0;
}

// One row of blue-green-red bytes into blue-green-red-zero words (SDL's RGB888, 0x00RRGGBB).
void BgrRowToXrgbScalar(const uint8_t* __restrict src, uint8_t* __restrict dst, int width, int from)
{
    for (int x = from; x < width; ++x)
    {
        const uint32_t pixel =
            uint32_t(src[3 * x]) | (uint32_t(src[3 * x + 1]) << 8) | (uint32_t(src[3 * x + 2]) << 16);
        std::memcpy(dst + 4 * x, &pixel, 4);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels at a time: three loads of 48 bytes spread by byte shuffles into four stores.
__attribute__((target("ssse3"))) void BgrRowToXrgbSsse3(const uint8_t* src, uint8_t* dst, int width)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x + 32));
        __m128i* out = reinterpret_cast<__m128i*>(dst + 4 * x);
        _mm_storeu_si128(out, _mm_shuffle_epi8(a, spread));
        _mm_storeu_si128(out + 1, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread));
        _mm_storeu_si128(out + 2, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread));
        _mm_storeu_si128(out + 3, _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread));
    }
    BgrRowToXrgbScalar(src, dst, width, x);
}
#endif

void BgrToXrgb(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int width, int height)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
#else
    constexpr bool ssse3 = false;
#endif
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint8_t* d = dst + static_cast<size_t>(y) * dstPitch;
#if defined(__x86_64__) || defined(__i386__)
        if (ssse3)
        {
            BgrRowToXrgbSsse3(s, d, width);
            continue;
        }
#endif
        BgrRowToXrgbScalar(s, d, width, 0);
    }
}

// True when the only OpenGL the display can give is a software rasteriser: an X server that
// offers no direct rendering (no DRI2 or DRI3, nor NVIDIA's own GLX), as Xvfb and many virtual
// machines, or a driver without any window system. Then SDL's software renderer is faster than
// GL, and skips creating a GL context and compiling its shaders at start-up.
bool OnlySoftwareGl(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    {
        int opcode = 0, event = 0, error = 0;
        for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
            if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return false;
        return true;
    }
#endif
    return false;
}

class cSdlBackend : public cBackend
{
  public:
    cSdlBackend()
    {
        // The quit signals are ours: they become a close request like the window frame's.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
        InstallQuitSignalHandlers();
        menuEvent = SDL_RegisterEvents(1);
    }

    ~cSdlBackend() override
    {
        CloseAudio();
        DestroyWindowObjects();
        if (joystick) SDL_JoystickClose(joystick);
        SDL_Quit();
    }

    uint32_t GetTicks() override { return SDL_GetTicks(); }
    void SleepMs(uint32_t ms) override { SDL_Delay(ms); }

    bool CreateMainWindow(const char* titleUtf8, int width, int height,
                          const sWindowRect* placement = nullptr) override
    {
        if (window) return true;
        if (!InitVideo()) return false;
        // No display, no joystick: the program runs on without them.
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);

        // Where the caller asks, else centred on the desktop, never above or left of it. The
        // window can be sized freely; the frame is scaled into it. HiDPI displays give the
        // renderer their full pixel count, so the picture stays sharp.
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        int clientWidth = width, clientHeight = height;
        SDL_DisplayMode desktop;
        const bool placed = placement && placement->width > 0 && placement->height > 0;
        if (placed && OnSomeDisplay(*placement))
        {
            x = placement->x;
            y = placement->y;
            clientWidth = placement->width;
            clientHeight = placement->height;
        }
        else if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        {
            // A remembered size that the desktop can still show comes back centred.
            if (placed && placement->width <= desktop.w && placement->height <= desktop.h)
            {
                clientWidth = placement->width;
                clientHeight = placement->height;
            }
            x = std::max(0, (desktop.w - clientWidth) / 2);
            y = std::max(0, (desktop.h - clientHeight) / 2);
        }
        window = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", x, y, clientWidth, clientHeight,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return false;
        SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Hardware rendering with vertical sync where there is hardware; otherwise the frame
        // goes straight onto the window's own surface (no GL behind it, no renderer between).
        softwareGl = OnlySoftwareGl(window);
        if (!softwareGl)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        rendererInfo = SDL_RendererInfo{};
        if (renderer)
        {
            SDL_GetRendererInfo(renderer, &rendererInfo);
            // 32-bit pixels are what every renderer takes without a conversion of its own; the
            // frame's 24-bit pixels are spread into them by BgrToXrgb.
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width,
                                        height);
            if (texture) SDL_SetTextureScaleMode(texture, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
        else
        {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            windowSurface = SDL_GetWindowSurface(window) != nullptr;
        }
        frameWidth = width;
        frameHeight = height;
        active = true;
        fullScreenDepth = -1;
        // No input method: keys arrive as plain key events.
        SDL_StopTextInput();

        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // GTK comes up with the first popup menu, not here: most sessions never open one.
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            xwindow = static_cast<unsigned long>(info.info.x11.window);
        const char* driver = SDL_GetCurrentVideoDriver();
        waitableEvents = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
        return true;
    }

    void DestroyMainWindow() override
    {
        if (!window) return;
        DestroyWindowObjects();
        // The quit message is delivered by the very next PollEvent, before anything SDL still
        // holds: a pushed SDL_QUIT is not always seen by the poll loop that destroyed the window.
        quitPending = true;
    }

    bool HasMainWindow() const override { return window != nullptr; }
    bool IsActive() const override { return active; }

    void SetWindowTitle(const char* titleUtf8) override
    {
        if (window) SDL_SetWindowTitle(window, titleUtf8 ? titleUtf8 : "");
    }

    void SetWindowIcon(const uint32_t* argb, int width, int height) override
    {
        if (!window || !argb || width <= 0 || height <= 0) return;
        // SDL copies the pixels; the surface only lends them for the call.
        SDL_Surface* icon =
            SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4, 0x00FF0000u,
                                     0x0000FF00u, 0x000000FFu, 0xFF000000u);
        if (!icon) return;
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    bool PollEvent(sEvent& ev) override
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

    void WaitEvent() override { SDL_WaitEventTimeout(nullptr, 10); }

    bool PacedFrames() const override { return true; }

    void WaitEventUntil(uint32_t deadline) override
    {
        const int32_t left = static_cast<int32_t>(deadline - SDL_GetTicks());
        if (left <= 0) return;
        // Drivers with a window system block on their connection and wake at the first event;
        // the others (dummy, offscreen) have no events worth waking for but pushed ones.
        if (waitableEvents)
            SDL_WaitEventTimeout(nullptr, left);
        else
            SDL_Delay(static_cast<uint32_t>(left));
    }

    int32_t RefreshRate() override
    {
        SDL_DisplayMode mode;
        if (window && SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return 60;
    }

    std::string PresentationInfo() override
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string out = std::string("driver ") + (driver ? driver : "none") + ", renderer ";
        if (windowSurface) out += "none: the window surface (software)";
        if (!renderer)
            return out + (windowSurface ? "" : "none") +
                   (softwareGl ? ", GL would be a software rasteriser" : "");
        out += rendererInfo.name ? rendererInfo.name : "?";
        out += (rendererInfo.flags & SDL_RENDERER_SOFTWARE) ? " (software" : " (accelerated";
        out += (rendererInfo.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync)" : ", no vsync)";
        if (softwareGl) out += ", GL would be a software rasteriser";
        return out;
    }

    void PostCloseRequest() override
    {
        if (!window) return;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    }

    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override
    {
        if (!bgr || width != frameWidth || height != frameHeight) return;
        if (windowSurface)
        {
            PresentToWindowSurface(bgr, pitch);
            return;
        }
        if (!renderer || !texture) return;
        void* pixels = nullptr;
        int texturePitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &texturePitch) != 0 || !pixels) return;
        BgrToXrgb(bgr, pitch, static_cast<uint8_t*>(pixels), texturePitch, width, height);
        SDL_UnlockTexture(texture);
        DrawScaled(texture);
        SDL_RenderPresent(renderer);
    }

    uint32_t ModifierState() override { return TranslateSdlMods(SDL_GetModState()); }

    bool SamplePointer(int32_t& x, int32_t& y, bool& leftDown) override
    {
        if (!window) return false;
        int wx = 0, wy = 0;
        uint32_t buttons = SDL_GetMouseState(&wx, &wy);
        leftDown = (buttons & SDL_BUTTON_LMASK) != 0;
        ToFrame(wx, wy, x, y);
        return true;
    }

    bool WarpPointer(int32_t x, int32_t y) override
    {
        if (!window) return false;
        // The frame may be scaled into the window: the pointer goes to the window point that
        // shows the frame position.
        int32_t wx = x, wy = y;
        ToWindow(x, y, wx, wy);
        SDL_WarpMouseInWindow(window, wx, wy);
        return true;
    }

    bool ReadJoystick(sJoystickState& state) override
    {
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

    bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel) override
    {
        SDL_DisplayMode mode;
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) != 0)
            return false;
        width = mode.w;
        height = mode.h;
        bytesPerPixel = SDL_BYTESPERPIXEL(mode.format);
        return true;
    }

    bool GetWindowRect(sWindowRect& rect) override
    {
        if (!window) return false;
        SDL_GetWindowPosition(window, &rect.x, &rect.y);
        SDL_GetWindowSize(window, &rect.width, &rect.height);
        return true;
    }

    uint32_t FullScreenModes(int width, int height) override
    {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
        uint32_t modes = FullScreenDesktop;
        // The exclusive modes' surfaces are renderer textures; the window surface only scales.
        if (!renderer) return modes;
        int display = DisplayIndex();
        int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i)
        {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
            switch (ModeDepth(mode.format))
            {
            case 16:
                modes |= FullScreen16;
                break;
            case 24:
                modes |= FullScreen24;
                break;
            case 32:
                modes |= FullScreen32;
                break;
            default:
                break;
            }
        }
        return modes;
    }

    bool EnterFullScreen(int depth) override
    {
        if (!window || (!renderer && !windowSurface) || fullScreenDepth >= 0) return false;
        // A maximised window is put back first so the window manager lets it be moved and sized.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
        if (depth == 0) return CoverDesktop();
        if (!renderer) return false;
        uint32_t format = SurfaceFormat(depth);
        if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
        SDL_DisplayMode mode = {format, frameWidth, frameHeight, 0, nullptr};
        surface = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frameWidth, frameHeight);
        if (surface) SDL_SetTextureScaleMode(surface, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (!surface || SDL_SetWindowDisplayMode(window, &mode) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        {
            SDL_SetWindowFullscreen(window, 0);
            DestroySurface();
            return false;
        }
        fullScreenDepth = depth;
        return true;
    }

    void LeaveFullScreen(const sWindowRect* restore) override
    {
        if (!window || fullScreenDepth < 0) return;
        if (fullScreenDepth > 0)
        {
            SDL_SetWindowFullscreen(window, 0);
            DestroySurface();
        }
        else
        {
            SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
            SDL_SetWindowBordered(window, SDL_TRUE);
        }
        fullScreenDepth = -1;
        if (restore)
        {
            SDL_SetWindowSize(window, restore->width, restore->height);
            SDL_SetWindowPosition(window, restore->x, restore->y);
        }
    }

    bool LockSurface(uint8_t*& pixels, int& pitch) override
    {
        if (!surface) return false;
        void* p = nullptr;
        if (SDL_LockTexture(surface, nullptr, &p, &pitch) != 0 || !p) return false;
        pixels = static_cast<uint8_t*>(p);
        return true;
    }

    bool PresentSurface() override
    {
        if (!surface || !renderer) return false;
        SDL_UnlockTexture(surface);
        bool ok = DrawScaled(surface);
        SDL_RenderPresent(renderer);
        return ok;
    }

    // SDL does not report video memory.
    uint32_t VideoMemoryBytes() override { return 0; }

    void SetVerticalSync(bool on) override
    {
        if (renderer) SDL_RenderSetVSync(renderer, on ? 1 : 0);
    }

    bool ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y) override
    {
        if (!window || xwindow == 0 || !mGtk::StartGtk()) return false;
        int32_t wx = x, wy = y;
        ToWindow(x, y, wx, wy);
        int32_t chosen = 0;
        if (!mGtk::RunPopupMenu(xwindow, items, wx, wy, &chosen)) return false;
        if (chosen != 0 && menuEvent != static_cast<uint32_t>(-1))
        {
            SDL_Event e{};
            e.type = menuEvent;
            e.user.code = chosen;
            SDL_PushEvent(&e);
        }
        return true;
    }

    // The main window takes no input while the dialog is open: its input events are dropped,
    // a quit is left in the queue for the main loop and ends the dialog.
    static bool PumpWhileDialog(void*)
    {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
        SDL_Event e;
        return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) <= 0;
    }

    eDialogRun RunDialog(const sDialogSpec& spec, cDialogClient& client) override
    {
        if (!window) return eDialogRun::Unavailable;
        return mGtk::RunDialog(xwindow, spec, client, &cSdlBackend::PumpWhileDialog, this);
    }

    std::string MediaLibraryText() override
    {
        SDL_version version;
        SDL_GetVersion(&version);
        const char* video = SDL_GetCurrentVideoDriver();
        const char* audio = SDL_GetCurrentAudioDriver();
        char text[160];
        std::snprintf(text, sizeof text, "SDL %d.%d (%s, %s)", version.major, version.minor,
                      video ? video : "-", audio ? audio : "-");
        return text;
    }

    bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes) override
    {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "\xE3\x81\xAF\xE3\x81\x84"},             // はい
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88"}, // いいえ
        };
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.window = window;
        box.title = titleUtf8 ? titleUtf8 : "";
        box.message = textUtf8 ? textUtf8 : "";
        box.numbuttons = 2;
        box.buttons = buttons;
        int chosen = -1;
        if (SDL_ShowMessageBox(&box, &chosen) == 0)
        {
            yes = chosen == 1;
            return true;
        }
        // SDL's own X11 box needs core X fonts that many displays lack; GTK draws its own.
        bool answer = false;
        if (xwindow == 0 || !mGtk::RunYesNo(xwindow, box.message, box.title, &answer)) return false;
        yes = answer;
        return true;
    }

    // One output stream, 44100 Hz, 16 bits, stereo, exactly: SDL converts it for the device.
    bool OpenAudio() override
    {
        if (audioDevice != 0) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        mixer = std::make_unique<cMixer>();
        SDL_AudioSpec want{};
        want.freq = kOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &cSdlBackend::AudioCallback;
        want.userdata = mixer.get();
        SDL_AudioSpec have{};
        audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audioDevice == 0)
        {
            mixer.reset();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mixerShared.store(mixer.get());
        SDL_PauseAudioDevice(audioDevice, 0);
        return true;
    }

    void PauseAudio(bool paused) override
    {
        if (audioDevice != 0) SDL_PauseAudioDevice(audioDevice, paused ? 1 : 0);
    }

    void CloseAudio() override
    {
        if (audioDevice == 0) return;
        mixerShared.store(nullptr);
        SDL_CloseAudioDevice(audioDevice);
        audioDevice = 0;
        mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    cMixer* AudioMixer() override { return mixerShared.load(); }

    bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8) override
    {
        // Only a real display shows a box; the dummy and offscreen drivers have none to show.
        if (!InitVideo()) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        bool shown = false;
        // GTK's dialog first: SDL's own box goes through zenity where it finds one, and fails
        // where it does not.
        if (driver && SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "offscreen") != 0)
            shown = mGtk::ShowErrorDialog(titleUtf8, textUtf8) ||
                    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8 ? titleUtf8 : "",
                                             textUtf8 ? textUtf8 : "", window) == 0;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return shown;
    }

    void SetSharpScaling(bool on) override
    {
        sharp = on;
        const SDL_ScaleMode mode = on ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
        if (texture) SDL_SetTextureScaleMode(texture, mode);
        if (surface) SDL_SetTextureScaleMode(surface, mode);
    }

  private:
    // The window cannot be made smaller than this (window coordinates).
    static constexpr int kMinimumWidth = 320;
    static constexpr int kMinimumHeight = 240;

    // A remembered placement is used only while a display still shows all of it: the
    // monitor it was on may be gone, or smaller now.
    static bool OnSomeDisplay(const sWindowRect& r)
    {
        const int displays = SDL_GetNumVideoDisplays();
        for (int i = 0; i < displays; ++i)
        {
            SDL_Rect b;
            if (SDL_GetDisplayUsableBounds(i, &b) != 0 && SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (r.x >= b.x && r.y >= b.y && r.x + r.width <= b.x + b.w && r.y + r.height <= b.y + b.h)
                return true;
        }
        return false;
    }

    // The window's size as the pointer reports it, and the pixels frames are drawn into: the
    // renderer's output, or the window surface's.
    bool OutputSizes(int& windowWidth, int& windowHeight, int& outWidth, int& outHeight) const
    {
        if (!window || (!renderer && !windowSurface)) return false;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        if (renderer)
        {
            if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return false;
        }
        else
            SDL_GetWindowSizeInPixels(window, &outWidth, &outHeight);
        return windowWidth > 0 && windowHeight > 0 && outWidth > 0 && outHeight > 0;
    }

    sLetterbox Box(int outWidth, int outHeight) const
    {
        return FitFrame(outWidth, outHeight, frameWidth, frameHeight, sharp);
    }

    // A window point to frame pixels; unchanged while there is nothing to map through.
    void ToFrame(int wx, int wy, int32_t& fx, int32_t& fy) const
    {
        int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
        fx = wx;
        fy = wy;
        if (OutputSizes(windowWidth, windowHeight, outWidth, outHeight))
            WindowToFrame(Box(outWidth, outHeight), outWidth, outHeight, windowWidth, windowHeight,
                          frameWidth, frameHeight, wx, wy, fx, fy);
    }

    // A frame pixel to the window point that shows it; unchanged while there is nothing to map
    // through.
    void ToWindow(int32_t fx, int32_t fy, int32_t& wx, int32_t& wy) const
    {
        int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
        wx = fx;
        wy = fy;
        if (OutputSizes(windowWidth, windowHeight, outWidth, outHeight))
            FrameToWindow(Box(outWidth, outHeight), outWidth, outHeight, windowWidth, windowHeight,
                          frameWidth, frameHeight, fx, fy, wx, wy);
    }

    // Draws a frame-sized texture letterboxed into the whole output: black bars only where the
    // frame does not cover it.
    bool DrawScaled(SDL_Texture* source)
    {
        int outWidth = 0, outHeight = 0;
        if (SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight) != 0) return false;
        const sLetterbox box = Box(outWidth, outHeight);
        if (box.x != 0 || box.y != 0 || box.width != outWidth || box.height != outHeight)
        {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        const SDL_Rect dest = {box.x, box.y, box.width, box.height};
        return SDL_RenderCopy(renderer, source, nullptr, &dest) == 0;
    }

    // In a Wayland session the window goes through XWayland where there is one: the GTK popup
    // menu is placed on an X11 window. A driver the user names in SDL_VIDEODRIVER wins.
    static bool InitVideo()
    {
        if (!SDL_getenv("SDL_VIDEODRIVER") && SDL_getenv("WAYLAND_DISPLAY") && SDL_getenv("DISPLAY"))
        {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }

    static void AudioCallback(void* userdata, Uint8* stream, int length)
    {
        static_cast<cMixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                            static_cast<uint32_t>(length) / 4);
    }

    // The frame onto the window's own surface: converted straight into it when the window is
    // the frame's size and 32-bit, else converted aside and scaled into it, aspect kept.
    void PresentToWindowSurface(const uint8_t* bgr, int pitch)
    {
        SDL_Surface* out = SDL_GetWindowSurface(window);
        if (!out) return;
        const SDL_PixelFormat* f = out->format;
        const bool xrgb =
            f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0x00FF00 && f->Bmask == 0x0000FF;
        const bool direct = out->w == frameWidth && out->h == frameHeight && xrgb;
        if (direct)
        {
            if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return;
            BgrToXrgb(bgr, pitch, static_cast<uint8_t*>(out->pixels), out->pitch, frameWidth, frameHeight);
            if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        }
        else
        {
            if (!frameSurface)
                frameSurface =
                    SDL_CreateRGBSurfaceWithFormat(0, frameWidth, frameHeight, 32, SDL_PIXELFORMAT_RGB888);
            if (!frameSurface) return;
            BgrToXrgb(bgr, pitch, static_cast<uint8_t*>(frameSurface->pixels), frameSurface->pitch,
                      frameWidth, frameHeight);
            // Letterboxed as the renderer path does it: black around the frame.
            const sLetterbox box = Box(out->w, out->h);
            SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
            SDL_Rect dst = {box.x, box.y, box.width, box.height};
            // Smooth is a linear stretch, which needs both surfaces in one format; sharp (and a
            // window surface of another format) takes nearest pixels.
            if (!sharp && out->format->format == frameSurface->format->format)
                SDL_SoftStretchLinear(frameSurface, nullptr, out, &dst);
            else
                SDL_BlitScaled(frameSurface, nullptr, out, &dst);
        }
        SDL_UpdateWindowSurface(window);
    }

    int DisplayIndex() const
    {
        int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
        return index < 0 ? 0 : index;
    }

    // Full screen without a mode change: a borderless window on top of everything, covering the
    // display; the renderer scales the frame into it.
    bool CoverDesktop()
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) != 0) return false;
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
        fullScreenDepth = 0;
        return true;
    }

    bool Translate(const SDL_Event& e, sEvent& ev)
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
            // A new size needs the picture scaled afresh.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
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

    void DestroySurface()
    {
        if (surface) SDL_DestroyTexture(surface);
        surface = nullptr;
    }

    void DestroyWindowObjects()
    {
        DestroySurface();
        if (frameSurface) SDL_FreeSurface(frameSurface);
        frameSurface = nullptr;
        windowSurface = false;
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        // Destroying a window in an exclusive mode gives the desktop its own mode back.
        if (window) SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        xwindow = 0;
        fullScreenDepth = -1;
    }

    SDL_AudioDeviceID audioDevice = 0;
    std::unique_ptr<cMixer> mixer;
    std::atomic<cMixer*> mixerShared{nullptr};
    SDL_Window* window = nullptr;
    bool quitPending = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* surface = nullptr; // the exclusive mode's back surface
    SDL_Joystick* joystick = nullptr;
    unsigned long xwindow = 0;
    uint32_t menuEvent = static_cast<uint32_t>(-1);
    SDL_RendererInfo rendererInfo{};
    bool windowSurface = false;          // frames go onto the window's own surface
    SDL_Surface* frameSurface = nullptr; // the frame in 32 bits, when it must be scaled
    bool softwareGl = false;
    bool waitableEvents = false;
    int frameWidth = 0, frameHeight = 0;
    int fullScreenDepth = -1; // -1 windowed, 0 covering the desktop, else the exclusive depth
    bool active = true;
    bool sharp = false; // nearest pixels in whole steps instead of a smooth scale
};

} // namespace

cBackend* CreateDesktopBackend()
{
    return new cSdlBackend();
}

} // namespace mPlatform
