// The desktop backend's presentation: the frame onto the window (through the renderer or onto the
// window's own surface, letterboxed), the mapping between window and frame points, and full
// screen (covering the desktop, or an exclusive mode with its back surface).
#include "platform/sdl/SdlBackend.h"
#include "platform/Letterbox.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mPlatform
{

namespace
{

#if defined(SDL_VIDEO_DRIVER_X11)
// A property of an X window as 32-bit items (atoms or windows); empty when it is missing.
std::vector<unsigned long> WindowProperty(Display* display, ::Window w, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 32)
    {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}
#endif

// True when a window manager runs that offers the full-screen state; without one (a bare X
// server) the window covers the desktop by itself.
bool ManagerHasFullScreenState(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    {
        Display* display = info.info.x11.display;
        const ::Window root = DefaultRootWindow(display);
        // The manager's check window names itself; a stale one left by a manager gone does not.
        const auto check = WindowProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (check.empty()) return false;
        const auto self = WindowProperty(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (self.empty() || self[0] != check[0]) return false;
        const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
        if (fullScreen == None) return false;
        for (unsigned long atom : WindowProperty(display, root, "_NET_SUPPORTED", XA_ATOM))
            if (atom == fullScreen) return true;
        return false;
    }
#endif
    // Other window systems (Wayland) always have a compositor that knows full screen.
    return true;
}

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

} // namespace

int32_t cSdlBackend::RefreshRate()
{
    SDL_DisplayMode mode;
    if (window && SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

std::string cSdlBackend::PresentationInfo()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string out = std::string("driver ") + (driver ? driver : "none") + ", renderer ";
    if (windowSurface)
        out += x11Present ? "none: the window surface (software), MIT-SHM images without waiting"
                          : "none: the window surface (software)";
    if (!renderer)
        return out + (windowSurface ? "" : "none") +
               (softwareGl ? ", GL would be a software rasteriser" : "");
    out += rendererInfo.name ? rendererInfo.name : "?";
    out += (rendererInfo.flags & SDL_RENDERER_SOFTWARE) ? " (software" : " (accelerated";
    out += (rendererInfo.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync)" : ", no vsync)";
    if (softwareGl) out += ", GL would be a software rasteriser";
    return out;
}

void cSdlBackend::PresentFrame(const uint8_t* bgr, int width, int height, int pitch)
{
    if (!bgr || width != frameWidth || height != frameHeight) return;
    if (windowSurface)
    {
        PresentToWindowSurface(bgr, pitch);
        return;
    }
    if (!renderer || !texture) return;
    // The texture cannot be read back: shownFrame keeps what it holds, and only the changed
    // rectangles are updated in it.
    const int shownPitch = width * 4;
    const bool whole = !shownCurrent || shownFrame.size() != size_t(shownPitch) * height;
    if (whole) shownFrame.assign(size_t(shownPitch) * height, 0);
    UpdateChangedRows(bgr, pitch, shownFrame.data(), shownPitch, width, height, whole, changedRects);
    pixelsPresented = 0;
    for (const sChangedRect& r : changedRects)
    {
        const SDL_Rect rect = {r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(texture, &rect, shownFrame.data() + size_t(r.y) * shownPitch + size_t(r.x) * 4,
                          shownPitch);
        pixelsPresented += uint64_t(r.width) * uint64_t(r.height);
    }
    shownCurrent = true;
    DrawScaled(texture);
    SDL_RenderPresent(renderer);
}

void cSdlBackend::PresentAgain()
{
    if (!window) return;
    if (windowSurface)
    {
        // Our last image, or the window's surface, still holds the frame.
        if (shownByX11 && x11Present)
            x11Present->ShowAgain();
        else
            SDL_UpdateWindowSurface(window);
        return;
    }
    if (!renderer) return;
    SDL_Texture* last = fullScreenDepth > 0 && surface ? surface : texture;
    if (!last) return;
    DrawScaled(last);
    SDL_RenderPresent(renderer);
}

uint32_t cSdlBackend::FullScreenModes(int width, int height)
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

bool cSdlBackend::EnterFullScreen(int depth)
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

void cSdlBackend::LeaveFullScreen(const sWindowRect* restore)
{
    if (!window || fullScreenDepth < 0) return;
    if (fullScreenDepth > 0 || coveredByManager)
    {
        SDL_SetWindowFullscreen(window, 0);
        DestroySurface();
    }
    else
    {
        SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
        SDL_SetWindowBordered(window, SDL_TRUE);
    }
    coveredByManager = false;
    fullScreenDepth = -1;
    if (restore)
    {
        // The kept place is the frame's corner (GetWindowRect); a move places the client.
        SDL_SetWindowSize(window, restore->width, restore->height);
        SDL_SetWindowPosition(window, restore->x + frameLeft, restore->y + frameTop);
    }
}

bool cSdlBackend::LockSurface(uint8_t*& pixels, int& pitch)
{
    if (!surface) return false;
    void* p = nullptr;
    if (SDL_LockTexture(surface, nullptr, &p, &pitch) != 0 || !p) return false;
    pixels = static_cast<uint8_t*>(p);
    return true;
}

bool cSdlBackend::PresentSurface()
{
    if (!surface || !renderer) return false;
    SDL_UnlockTexture(surface);
    bool ok = DrawScaled(surface);
    SDL_RenderPresent(renderer);
    return ok;
}

// SDL does not report video memory.
uint32_t cSdlBackend::VideoMemoryBytes()
{
    return 0;
}

void cSdlBackend::SetVerticalSync(bool on)
{
    if (renderer) SDL_RenderSetVSync(renderer, on ? 1 : 0);
}

void cSdlBackend::SetSharpScaling(bool on)
{
    sharp = on;
    const SDL_ScaleMode mode = on ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (texture) SDL_SetTextureScaleMode(texture, mode);
    if (surface) SDL_SetTextureScaleMode(surface, mode);
}

// The window's size as the pointer reports it, and the pixels frames are drawn into: the
// renderer's output, or the window surface's.
bool cSdlBackend::OutputSizes(int& windowWidth, int& windowHeight, int& outWidth, int& outHeight) const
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

sLetterbox cSdlBackend::Box(int outWidth, int outHeight) const
{
    return FitFrame(outWidth, outHeight, frameWidth, frameHeight, sharp);
}

// A window point to frame pixels; unchanged while there is nothing to map through.
void cSdlBackend::ToFrame(int wx, int wy, int32_t& fx, int32_t& fy) const
{
    int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
    fx = wx;
    fy = wy;
    if (OutputSizes(windowWidth, windowHeight, outWidth, outHeight))
        WindowToFrame(Box(outWidth, outHeight), outWidth, outHeight, windowWidth, windowHeight, frameWidth,
                      frameHeight, wx, wy, fx, fy);
}

// A frame pixel to the window point that shows it; unchanged while there is nothing to map
// through.
void cSdlBackend::ToWindow(int32_t fx, int32_t fy, int32_t& wx, int32_t& wy) const
{
    int windowWidth = 0, windowHeight = 0, outWidth = 0, outHeight = 0;
    wx = fx;
    wy = fy;
    if (OutputSizes(windowWidth, windowHeight, outWidth, outHeight))
        FrameToWindow(Box(outWidth, outHeight), outWidth, outHeight, windowWidth, windowHeight, frameWidth,
                      frameHeight, fx, fy, wx, wy);
}

// Draws a frame-sized texture letterboxed into the whole output: black bars only where the
// frame does not cover it.
bool cSdlBackend::DrawScaled(SDL_Texture* source)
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

// The frame onto the window's own surface: converted straight into it when the window is
// the frame's size and 32-bit, else converted aside and scaled into it, aspect kept.
void cSdlBackend::PresentToWindowSurface(const uint8_t* bgr, int pitch)
{
    if (x11Present)
    {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        if (w == frameWidth && h == frameHeight)
        {
            x11Present->Present(bgr, pitch, !shownCurrent || !shownByX11, changedRects);
            shownCurrent = true;
            shownByX11 = true;
            pixelsPresented = 0;
            for (const sChangedRect& r : changedRects)
                pixelsPresented += uint64_t(r.width) * uint64_t(r.height);
            return;
        }
        // What the server still copies from our images lands before SDL's picture.
        x11Present->Finish();
    }
    const bool wasX11 = shownByX11;
    shownByX11 = false;
    SDL_Surface* out = SDL_GetWindowSurface(window);
    if (!out) return;
    const SDL_PixelFormat* f = out->format;
    const bool xrgb =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0x00FF00 && f->Bmask == 0x0000FF;
    const bool direct = out->w == frameWidth && out->h == frameHeight && xrgb;
    if (direct)
    {
        // The surface still shows the last frame (unless it is new or was exposed): only the
        // changed pixels are converted into it and only their rectangles go to the screen.
        if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return;
        const bool whole = !shownCurrent || out != shownSurface || wasX11;
        UpdateChangedRows(bgr, pitch, static_cast<uint8_t*>(out->pixels), out->pitch, frameWidth, frameHeight,
                          whole, changedRects);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        shownCurrent = true;
        shownSurface = out;
        updateRects.clear();
        pixelsPresented = 0;
        for (const sChangedRect& r : changedRects)
        {
            updateRects.push_back({r.x, r.y, r.width, r.height});
            pixelsPresented += uint64_t(r.width) * uint64_t(r.height);
        }
        if (!updateRects.empty())
            SDL_UpdateWindowSurfaceRects(window, updateRects.data(), int(updateRects.size()));
        return;
    }
    shownCurrent = false;
    pixelsPresented = uint64_t(out->w) * uint64_t(out->h);
    {
        if (!frameSurface)
            frameSurface =
                SDL_CreateRGBSurfaceWithFormat(0, frameWidth, frameHeight, 32, SDL_PIXELFORMAT_RGB888);
        if (!frameSurface) return;
        BgrToXrgb(bgr, pitch, static_cast<uint8_t*>(frameSurface->pixels), frameSurface->pitch, frameWidth,
                  frameHeight);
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

// Full screen without a mode change: a borderless window on top of everything, covering the
// display; the renderer scales the frame into it.
// The scaled full screen is the window manager's full-screen state (_NET_WM_STATE_FULLSCREEN):
// the manager puts the window over the whole monitor, above panels, and taskbars know it.
// Without a manager the window is made borderless and laid over the desktop itself.
bool cSdlBackend::CoverDesktop()
{
    if (ManagerHasFullScreenState(window))
    {
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
        coveredByManager = true;
    }
    else
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) != 0) return false;
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        coveredByManager = false;
    }
    SDL_RaiseWindow(window);
    fullScreenDepth = 0;
    return true;
}

void cSdlBackend::DestroySurface()
{
    if (surface) SDL_DestroyTexture(surface);
    surface = nullptr;
}

} // namespace mPlatform
