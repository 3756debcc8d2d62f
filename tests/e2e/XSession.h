// The real program on a private Xvfb display, driven by xdotool and read back with xwd.
//
//   cXSession x(1280, 800);          // skips the test when Xvfb, xdotool or xwd are missing
//   x.Game().Loose("script/start.txt", ...);
//   x.Start();                       // waits for the window
//   x.Run("xdotool key alt+Return");
//   x.WaitForGeometry({0, 0, 1280, 800});
#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>
#include <thread>
#include <utility>
#include <vector>

struct sXGeometry
{
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const sXGeometry& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

inline std::ostream& operator<<(std::ostream& out, const sXGeometry& g)
{
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

class cXSession
{
  public:
    // True when every tool the session needs is installed.
    static bool ToolsPresent()
    {
        return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                           "command -v xwd >/dev/null 2>&1") == 0;
    }

    cXSession(int width, int height)
    {
        std::filesystem::create_directories(temp / "game/data");
        std::filesystem::create_directories(temp / "cwd");
        std::filesystem::create_directories(temp / "run");
        std::filesystem::copy_file(KESTRUNE_BIN, temp / "game/kestrune",
                                   std::filesystem::copy_options::overwrite_existing);
        // The modules (menus and dialogs, movies) and the dialog host lie beside the program,
        // as they are built.
        for (const char* module : {"libkestrune_gtk.so", "libkestrune_movie.so", "kestrune-dialog"})
        {
            const std::filesystem::path built = std::filesystem::path(KESTRUNE_BIN).parent_path() / module;
            std::error_code ignored;
            if (std::filesystem::exists(built))
                std::filesystem::copy_file(built, temp / (std::string("game/") + module),
                                           std::filesystem::copy_options::overwrite_existing, ignored);
        }
        title = "KestruneE2E" + std::to_string(reinterpret_cast<uintptr_t>(this) & 0xFFFFFF);
        temp.Write("game/data/info.txt", "Title=" + title + "\r\n");

        // Xvfb picks a free display itself and writes its number to fd 3.
        std::string cmd = "Xvfb -displayfd 3 -screen 0 " + std::to_string(width) + "x" +
                          std::to_string(height) + "x24 -nolisten tcp 3>'" + (temp / "display") +
                          "' >/dev/null 2>&1 & echo $! >'" + (temp / "xvfb.pid") + "'";
        std::system(cmd.c_str());
        xvfbPid = ReadPid("xvfb.pid");
        for (int i = 0; i < 100 && display.empty(); ++i)
        {
            std::string d = Trim(temp.Read("display"));
            if (!d.empty())
                display = ":" + d;
            else
                Sleep(50);
        }
    }

    ~cXSession()
    {
        Kill(programPid);
        Kill(managerPid);
        Kill(xvfbPid);
    }

    // Starts openbox on the display and waits until it manages the screen; false when openbox
    // is not installed or did not come up.
    bool StartWindowManager()
    {
        if (std::system("command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 && "
                        "command -v xwininfo >/dev/null 2>&1") != 0)
            return false;
        std::system(("env DISPLAY=" + display + " HOME='" + (temp / "run") +
                     "' openbox >/dev/null 2>&1 & echo $! >'" + (temp / "wm.pid") + "'")
                        .c_str());
        managerPid = ReadPid("wm.pid");
        for (int i = 0; i < 100; ++i)
        {
            if (Run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                std::string::npos)
                return true;
            Sleep(50);
        }
        return false;
    }

    // Asks the program to end as a desktop session does (SIGTERM) and waits up to ten seconds
    // for it to be gone.
    bool Terminate()
    {
        if (programPid <= 0) return false;
        std::system(("kill -TERM " + std::to_string(programPid) + " 2>/dev/null").c_str());
        for (int i = 0; i < 200; ++i)
        {
            if (!ProgramRunning()) return true;
            Sleep(50);
        }
        return false;
    }

    // Starts the program once more, beside the one running, and waits up to thirty seconds for
    // it to end; returns its exit status (-1 when it did not end). Its standard error goes to
    // cwd/second-stderr.txt.
    int StartAgain() const
    {
        const std::string out =
            Run("cd '" + (temp / "cwd") + "' && env DISPLAY=" + display +
                " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" + (temp / "run") + "' HOME='" + (temp / "run") +
                "' ASAN_OPTIONS=detect_leaks=0 timeout 30 '" + (temp / "game/kestrune") +
                "' >second-stdout.txt 2>second-stderr.txt; echo $?");
        const int status = std::atoi(out.c_str());
        return status == 124 ? -1 : status;
    }

    // Ends the X server at once, as a crash or a lost remote session would.
    void KillServer()
    {
        Kill(xvfbPid);
        xvfbPid = -1;
    }

    // The program's exit status once it has ended, waiting up to the given time; -1 while it
    // still runs.
    int ExitStatus(int timeoutMs = 10000) const
    {
        for (int i = 0; i < timeoutMs / 50; ++i)
        {
            const std::string s = Trim(temp.Read("status.txt"));
            if (!s.empty()) return std::atoi(s.c_str());
            Sleep(50);
        }
        return -1;
    }

    // The window's client area on the screen as the X server has it (xwininfo): unlike
    // xdotool's report it does not count a window manager's frame.
    sXGeometry ClientGeometry() const
    {
        sXGeometry g;
        const std::string info = Run("xwininfo -id " + window + " 2>/dev/null");
        for (const auto& [key, field] : {std::pair<const char*, int*>{"Absolute upper-left X:", &g.x},
                                         {"Absolute upper-left Y:", &g.y},
                                         {"Width:", &g.width},
                                         {"Height:", &g.height}})
        {
            const size_t at = info.find(key);
            if (at != std::string::npos) *field = std::atoi(info.c_str() + at + std::strlen(key));
        }
        return g;
    }

    bool DisplayUp() const { return !display.empty(); }
    const cTempDir& Temp() const { return temp; }
    void Loose(const std::string& rel, const std::string& bytes) { temp.Write("game/data/" + rel, bytes); }
    const std::string& Window() const { return window; }

    // What the program wrote to its standard error (for failure messages).
    std::string Stderr() const { return temp.Read("cwd/stderr.txt"); }
    // The program's "debug.txt": beside it, as a game started the old way keeps it.
    std::string Log() const { return temp.Read("game/debug.txt"); }

    // Starts the program and waits up to thirty seconds for its window to be mapped (a
    // sanitized build on a loaded machine can take a while to start GTK).
    bool Start() { return Launch(title); }

    // Starts the program and waits up to thirty seconds for a window of that title.
    bool Launch(const std::string& windowTitle)
    {
        // A restarted program has a window of its own.
        window.clear();
        std::filesystem::remove(temp / "status.txt");
        std::string cmd = "(cd '" + (temp / "cwd") + "' && env DISPLAY=" + display +
                          " SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR='" + (temp / "run") + "' HOME='" +
                          (temp / "run") + "' ASAN_OPTIONS=detect_leaks=0 '" + (temp / "game/kestrune") +
                          "' >stdout.txt 2>stderr.txt & echo $! >'" + (temp / "program.pid") +
                          "'; wait $!; echo $? >'" + (temp / "status.txt") + "') >/dev/null 2>&1 &";
        std::system(cmd.c_str());
        programPid = ReadPid("program.pid");
        return WaitForWindow(windowTitle);
    }

    // Waits up to thirty seconds for a visible window of that title, which becomes Window().
    bool WaitForWindow(const std::string& windowTitle)
    {
        window.clear();
        for (int i = 0; i < 600 && window.empty(); ++i)
        {
            window = Trim(
                FirstLine(Run("xdotool search --onlyvisible --name '^" + windowTitle + "$' 2>/dev/null")));
            if (window.empty()) Sleep(50);
        }
        return !window.empty();
    }

    bool ProgramRunning() const
    {
        // An ended program stays a zombie until the shell that started it reaps it, which may
        // happen between the looks: when ps names nothing, the process is looked for once more.
        const auto exists = [this]
        { return std::system(("kill -0 " + std::to_string(programPid) + " 2>/dev/null").c_str()) == 0; };
        if (programPid <= 0 || !exists()) return false;
        const std::string state = Trim(Run("ps -o stat= -p " + std::to_string(programPid)));
        if (state.empty()) return exists();
        return state[0] != 'Z';
    }

    // Sends the program a signal ("TERM", "INT", "HUP").
    void Signal(const std::string& name) const
    {
        if (programPid > 0)
            std::system(("kill -" + name + " " + std::to_string(programPid) + " 2>/dev/null").c_str());
    }

    // Runs a command on the session's display and returns its standard output.
    std::string Run(const std::string& command) const
    {
        std::string full = "DISPLAY=" + display + " " + command;
        std::string out;
        if (FILE* pipe = popen(full.c_str(), "r"))
        {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
                out.append(buf, n);
            pclose(pipe);
        }
        return out;
    }

    // "Window N\n  Position: X,Y (screen: 0)\n  Geometry: WxH"
    sXGeometry Geometry() const { return GeometryOf(window); }

    // The geometry of any window by its id.
    sXGeometry GeometryOf(const std::string& id) const
    {
        sXGeometry g;
        std::string info = Run("xdotool getwindowgeometry " + id + " 2>/dev/null");
        size_t at = info.find("Position:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Position: %d,%d", &g.x, &g.y);
        at = info.find("Geometry:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Geometry: %dx%d", &g.width, &g.height);
        return g;
    }

    // Polls until the window has the geometry, for up to the given time.
    bool WaitForGeometry(const sXGeometry& want, int timeoutMs = 5000) const
    {
        for (int i = 0; i < timeoutMs / 50; ++i)
        {
            if (Geometry() == want) return true;
            Sleep(50);
        }
        return false;
    }

    // A pixel of the screen as red, green, blue (0xRRGGBB), read from the X server with xwd.
    bool ScreenPixel(int x, int y, uint32_t* rgb) const
    {
        std::string path = temp / "screen.xwd";
        Run("xwd -root -silent >'" + path + "'");
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (d.size() < 100) return false;
        auto field = [&](int i)
        {
            return (uint32_t(d[i * 4]) << 24) | (uint32_t(d[i * 4 + 1]) << 16) |
                   (uint32_t(d[i * 4 + 2]) << 8) | d[i * 4 + 3];
        };
        uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
        uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
        uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
        if (width == 0 || x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height) return false;
        uint32_t bytes = bitsPerPixel / 8;
        size_t at = size_t(headerSize) + size_t(colours) * 12 + size_t(y) * bytesPerLine + size_t(x) * bytes;
        if (bytes < 3 || bytes > 4 || at + bytes > d.size()) return false;
        uint32_t v = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            v |= byteOrder == 0 ? uint32_t(d[at + i]) << (8 * i)
                                : uint32_t(d[at + i]) << (8 * (bytes - 1 - i));
        auto channel = [&](uint32_t mask)
        {
            if (!mask) return 0u;
            uint32_t c = v & mask;
            while (!(mask & 1))
            {
                mask >>= 1;
                c >>= 1;
            }
            return c;
        };
        *rgb = (channel(redMask) << 16) | (channel(greenMask) << 8) | channel(blueMask);
        return true;
    }

    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  private:
    int ReadPid(const char* file) const
    {
        for (int i = 0; i < 50; ++i)
        {
            std::string s = Trim(temp.Read(file));
            if (!s.empty()) return std::atoi(s.c_str());
            Sleep(10);
        }
        return -1;
    }
    static void Kill(int pid)
    {
        if (pid > 0) std::system(("kill -KILL " + std::to_string(pid) + " 2>/dev/null").c_str());
    }
    static std::string Trim(std::string s)
    {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
            s.pop_back();
        return s;
    }
    static std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

    cTempDir temp;
    std::string title;
    std::string display;
    std::string window;
    int xvfbPid = -1;
    int managerPid = -1;
    int programPid = -1;
};

// A PNG of one colour (red, green, blue), 800 x 600 unless told.
inline std::string SolidPng(uint32_t rgb, uint32_t width = 800, uint32_t height = 600)
{
    auto be32 = [](std::string& s, uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    auto chunk = [&](std::string& png, const char* type, const std::string& data)
    {
        be32(png, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        png += body;
        be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, width);
    be32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    std::string raw;
    for (uint32_t y = 0; y < height; ++y)
    {
        raw += '\0';
        for (uint32_t x = 0; x < width; ++x)
        {
            raw += char(rgb >> 16);
            raw += char(rgb >> 8);
            raw += char(rgb);
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}
