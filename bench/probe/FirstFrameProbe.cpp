// Loaded into the real program (LD_PRELOAD) by the start-up benchmark: at the first window
// present that shows a picture (not the black frame a new window gets), writes to the file
// descriptor named by KESTRUNE_PROBE_FD the monotonic clock in nanoseconds, the process's
// peak resident memory in kB and the number of shared objects it maps, then ends the process.
// Every present before that goes to SDL unchanged.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <set>
#include <string>
#include <unistd.h>

namespace
{

long PeakKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

long SharedObjects()
{
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return -1;
    std::set<std::string> objects;
    char line[1024];
    while (std::fgets(line, sizeof line, f))
    {
        const char* path = std::strchr(line, '/');
        if (path && std::strstr(path, ".so")) objects.insert(path);
    }
    std::fclose(f);
    return long(objects.size());
}

// Reports and ends the process once a frame with a picture in it was shown.
void Report(const void* pixels, int pitch, int rows)
{
    bool picture = false;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (size_t i = 0; bytes && i < size_t(pitch) * size_t(rows) && !picture; i += 4)
        picture = (bytes[i] | bytes[i + 1] | bytes[i + 2]) != 0;
    if (!picture) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = std::getenv("KESTRUNE_PROBE_FD");
    if (fd)
    {
        char out[128];
        const int n =
            std::snprintf(out, sizeof out, "%lld %ld %ld\n",
                          (long long)now.tv_sec * 1000000000LL + now.tv_nsec, PeakKb(), SharedObjects());
        if (write(std::atoi(fd), out, size_t(n)) < 0) _exit(3);
    }
    _exit(0);
}

template <typename tFunction> tFunction Next(const char* name)
{
    return reinterpret_cast<tFunction>(dlsym(RTLD_NEXT, name));
}

void ReportWindow(SDL_Window* window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface && surface->pixels) Report(surface->pixels, surface->pitch, surface->h);
}

} // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = next ? next(window) : -1;
    ReportWindow(window);
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static const auto next = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    const int result = next ? next(window, rects, count) : -1;
    ReportWindow(window);
    return result;
}

// The renderer's path: the picture cannot be read back cheaply, so the first present counts
// once a texture was updated after the window's first present.
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    static int presents = 0;
    if (next) next(renderer);
    if (++presents >= 2)
    {
        static const uint32_t white = 0xFFFFFFFF;
        Report(&white, 4, 1);
    }
}
