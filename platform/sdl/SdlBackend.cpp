// The desktop backend on SDL2: its start-up and shutdown, the main window (made, placed, named,
// destroyed) and the desktop it sits on. The other parts of the class live beside it; see
// SdlBackend.h.
#include "platform/sdl/SdlBackend.h"
#include "platform/System.h"
#include "platform/audio/Mixer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mPlatform
{

namespace
{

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

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's handler of a lost connection may not return to Xlib. The program saves what a close
// saves, and ends as after a close request; Xlib's own handler would exit from inside the
// call, with the music thread still running.
int DisplayLost(Display*)
{
    std::fprintf(stderr, "kestrune: the connection to the display was lost\n");
    RunDisplayLostHandler();
    std::fflush(nullptr);
    std::_Exit(0);
}
#endif

#if defined(SDL_VIDEO_DRIVER_X11)
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}
#endif

} // namespace

void WatchDisplayConnection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(DisplayLost);
#endif
}

cSdlBackend::cSdlBackend()
{
    // The quit signals are ours: they become a close request like the window frame's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
    InstallQuitSignalHandlers();
    menuEvent = SDL_RegisterEvents(1);
}

cSdlBackend::~cSdlBackend()
{
    CloseAudio();
    DestroyWindowObjects();
    if (joystick) SDL_JoystickClose(joystick);
    // Everything but the audio device, which stays for the process's end: closing it would
    // only wait for its thread's sleep (see CloseAudio).
    SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO);
}

uint32_t cSdlBackend::GetTicks()
{
    return SDL_GetTicks();
}

void cSdlBackend::SleepMs(uint32_t ms)
{
    SDL_Delay(ms);
}

bool cSdlBackend::CreateMainWindow(const char* titleUtf8, int width, int height, const sWindowRect* placement)
{
    if (window) return true;
    // No display: the program runs on without a window. The joystick comes up later, at the
    // first rest between frames (StartJoystick).
    if (!InitVideo()) return false;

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
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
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
    {
        xwindow = static_cast<unsigned long>(info.info.x11.window);
        WatchDisplayConnection();
        if (windowSurface && info.info.x11.display)
            x11Present = cX11Present::Open(DisplayString(info.info.x11.display), xwindow, width, height);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    waitableEvents = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    return true;
}

void cSdlBackend::DestroyMainWindow()
{
    if (!window) return;
    DestroyWindowObjects();
    // The quit message is delivered by the very next PollEvent, before anything SDL still
    // holds: a pushed SDL_QUIT is not always seen by the poll loop that destroyed the window.
    quitPending = true;
}

bool cSdlBackend::HasMainWindow() const
{
    return window != nullptr;
}

bool cSdlBackend::IsActive() const
{
    return active;
}

void cSdlBackend::SetWindowTitle(const char* titleUtf8)
{
    if (window) SDL_SetWindowTitle(window, titleUtf8 ? titleUtf8 : "");
}

void cSdlBackend::SetWindowIcon(const uint32_t* argb, int width, int height)
{
    if (!window || !argb || width <= 0 || height <= 0) return;
    // SDL copies the pixels; the surface only lends them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool cSdlBackend::GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel)
{
    SDL_DisplayMode mode;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    bytesPerPixel = SDL_BYTESPERPIXEL(mode.format);
    return true;
}

bool cSdlBackend::GetWindowRect(sWindowRect& rect)
{
    if (!window) return false;
    SDL_GetWindowPosition(window, &rect.x, &rect.y);
    SDL_GetWindowSize(window, &rect.width, &rect.height);
    // The place kept is the frame's corner: a window manager puts a new window's frame where
    // the window asks to be, so a window made there comes back where it was left. In full
    // screen there is no frame; the one seen last is kept.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (fullScreenDepth < 0 && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0)
    {
        frameLeft = left;
        frameTop = top;
    }
    rect.x -= frameLeft;
    rect.y -= frameTop;
    return true;
}

std::string cSdlBackend::WindowHandle()
{
    return xwindow ? std::to_string(xwindow) : std::string();
}

// The window manager is asked to activate the window (_NET_ACTIVE_WINDOW) and the window is
// mapped and raised, through a connection of its own: no SDL window is needed for it.
bool cSdlBackend::RaiseWindowOf(const std::string& handle)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (handle.empty() || handle.size() > 20 || handle.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long id = std::strtoul(handle.c_str(), nullptr, 10);
    if (id == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // A window gone since the note was written is a BadWindow error, not the end of the program.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes;
    const bool there = XGetWindowAttributes(display, id, &attributes) != 0;
    if (there)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = id;
        e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // from an application
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XMapRaised(display, id);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return there;
#else
    return false;
#endif
}

std::string cSdlBackend::MediaLibraryText()
{
    SDL_version version;
    SDL_GetVersion(&version);
    const char* video = SDL_GetCurrentVideoDriver();
    const char* audio = SDL_GetCurrentAudioDriver();
    char text[160];
    std::snprintf(text, sizeof text, "SDL %d.%d (%s, %s)", version.major, version.minor, video ? video : "-",
                  audio ? audio : "-");
    return text;
}

// A remembered placement is used only while a display still shows all of it: the
// monitor it was on may be gone, or smaller now.
bool cSdlBackend::OnSomeDisplay(const sWindowRect& r)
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

// In a Wayland session the window goes through XWayland where there is one: the GTK popup
// menu is placed on an X11 window. A driver the user names in SDL_VIDEODRIVER wins.
bool cSdlBackend::InitVideo()
{
    if (!SDL_getenv("SDL_VIDEODRIVER") && SDL_getenv("WAYLAND_DISPLAY") && SDL_getenv("DISPLAY"))
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

int cSdlBackend::DisplayIndex() const
{
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

void cSdlBackend::DestroyWindowObjects()
{
    DestroySurface();
    if (frameSurface) SDL_FreeSurface(frameSurface);
    frameSurface = nullptr;
    windowSurface = false;
    shownCurrent = false;
    shownSurface = nullptr;
    // Our images and connection go before the window they draw into.
    x11Present.reset();
    shownByX11 = false;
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

cBackend* CreateDesktopBackend()
{
    return new cSdlBackend();
}

} // namespace mPlatform
