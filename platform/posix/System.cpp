// The named lock, Shift-JIS conversion, the desktop opener and the backend registry.
#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/headless/Headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/utsname.h>
#include <time.h>

#include <atomic>
#include <fstream>
#include <unistd.h>
#include <vector>

// Small operating-system services, mostly free functions that keep nothing between calls and
// report failure through their return value. Two file-level variables hold the lasting state: the
// descriptor of the one lock this process may hold, and the pointer to the installed backend. Both
// are plain variables, so a call that changes one must not overlap another use of it. The two text
// conversions share one iconv loop.
extern char** environ;

namespace mPlatform
{

static int lockFd = -1;
static std::string heldNote;

eLockResult AcquireNamedLock(const char* name, const char* folder)
{
    if (lockFd >= 0) return eLockResult::Acquired;
    if (!name || !*name || std::strchr(name, '/')) return eLockResult::Unavailable;
    const char* dir = folder;
    if (!dir || !*dir)
    {
        dir = std::getenv("XDG_RUNTIME_DIR");
        if (!dir || !*dir || !IsDirectory(dir)) dir = std::getenv("TMPDIR");
        if (!dir || !*dir || !IsDirectory(dir)) dir = "/tmp";
    }
    std::string path = std::string(dir) + "/" + name + ".lock";
    // The folder may be a game's own save folder: a link of the lock's name is never followed
    // (nor created through), and only a regular file serves as the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return eLockResult::Unavailable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return eLockResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        int err = errno;
        // The holder's note (its window) is read for the caller to find the running game.
        heldNote.clear();
        char buf[64];
        const ssize_t n = err == EWOULDBLOCK ? ::pread(fd, buf, sizeof buf, 0) : -1;
        if (n > 0) heldNote.assign(buf, static_cast<size_t>(n));
        ::close(fd);
        return err == EWOULDBLOCK ? eLockResult::AlreadyHeld : eLockResult::Unavailable;
    }
    lockFd = fd;
    // A note left by an earlier holder is not ours.
    if (::ftruncate(fd, 0) != 0)
    {
    }
    return eLockResult::Acquired;
}

bool SetNamedLockNote(const std::string& note)
{
    if (lockFd < 0 || note.size() > 63) return false;
    return ::ftruncate(lockFd, 0) == 0 &&
           ::pwrite(lockFd, note.data(), note.size(), 0) == static_cast<ssize_t>(note.size());
}

const std::string& HeldLockNote()
{
    return heldNote;
}

void ReleaseNamedLock()
{
    if (lockFd < 0) return;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    lockFd = -1;
}

static bool Convert(const char* to, const char* from, const char* in, std::string& out,
                    const char* replacement)
{
    out.clear();
    if (!in) return false;
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    size_t inLeft = std::strlen(in);
    char* inPtr = const_cast<char*>(in);
    std::string result;
    bool ok = true;
    char buf[1024];
    while (inLeft > 0)
    {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        result.append(buf, static_cast<size_t>(outPtr - buf));
        if (r == static_cast<size_t>(-1))
        {
            if (errno == E2BIG) continue;
            // An invalid or incomplete sequence: keep going past the bad byte.
            ok = false;
            result += replacement;
            ++inPtr;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    out = std::move(result);
    return ok;
}

bool GetLocalTime(sLocalTime& out)
{
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    tm local{};
    if (!::localtime_r(&now.tv_sec, &local)) return false;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    // Seconds from 1601-01-01 to 1970-01-01, then the local offset from UTC.
    constexpr int64_t kEpochGapSeconds = 11644473600LL;
    const int64_t seconds = int64_t(now.tv_sec) + local.tm_gmtoff + kEpochGapSeconds;
    // Counts 100-nanosecond steps of local time since 1601: at the Unix epoch in a UTC+9 zone,
    // 32400 + 11644473600 seconds give 116445060000000000.
    out.intervals = uint64_t(seconds) * 10000000u + uint64_t(now.tv_nsec) / 100u;
    return true;
}

namespace
{

// A value of os-release: KEY=value or KEY="value".
std::string OsReleaseValue(const std::string& text, const char* key)
{
    // Matching key and '=' at a line's start keeps NAME from matching PRETTY_NAME=.
    const std::string prefix = std::string(key) + "=";
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0)
        {
            std::string value = text.substr(at + prefix.size(), end - at - prefix.size());
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        at = end + 1;
    }
    return std::string();
}

} // namespace

bool GetOsVersion(sOsVersion& out)
{
    out = sOsVersion{};
    // The first file that opens is used, even if it lacks a key.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"})
    {
        std::ifstream file(path);
        if (!file) continue;
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        out.name = OsReleaseValue(text, "NAME");
        out.edition = OsReleaseValue(text, "VERSION_ID");
        break;
    }
    utsname names{};
    if (::uname(&names) != 0) return !out.name.empty();
    if (out.name.empty()) out.name = names.sysname;
    // "6.8.0-45-generic" yields 6, 8 and 0; parts that don't parse keep their initial values.
    std::sscanf(names.release, "%d.%d.%d", &out.major, &out.minor, &out.patch);
    return true;
}

uint64_t TotalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGE_SIZE);
    // Widened before multiplying, as the product can exceed a 32-bit long: 2097152 pages of 4096
    // bytes are 8 GiB. Zero means unknown.
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

bool PopulatePages(void* start, size_t bytes)
{
    const long page = ::sysconf(_SC_PAGE_SIZE);
    if (page <= 0 || !start) return false;
    const uintptr_t mask = static_cast<uintptr_t>(page) - 1;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + mask) & ~mask;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~mask;
    if (to <= from) return true;
#ifdef MADV_POPULATE_WRITE
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

bool SjisToUtf8(const char* sjis, std::string& out)
{
    // Each byte that is no Shift-JIS becomes the replacement character U+FFFD.
    return Convert("UTF-8", "CP932", sjis, out, "\xEF\xBF\xBD");
}

bool Utf8ToSjis(const char* utf8, std::string& out)
{
    return Convert("CP932", "UTF-8", utf8, out, "?");
}

namespace
{
// Openers started and not yet collected.
std::vector<pid_t> openers;
} // namespace

int ReapOpeners()
{
    std::erase_if(openers,
                  [](pid_t pid)
                  {
                      int status = 0;
                      pid_t r = ::waitpid(pid, &status, WNOHANG);
                      // Gone (collected, or no longer our child): forget it.
                      return r != 0;
                  });
    return static_cast<int>(openers.size());
}

bool ShellOpen(const char* path)
{
    ReapOpeners();
    if (!path || !*path) return false;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Started: the opener goes on by itself and a later call collects it, so no zombie is
    // left and the window is never held up by a slow opener.
    openers.push_back(pid);
    return true;
}

namespace
{
void (*displayLostHandler)() = nullptr;
std::atomic<bool> displayLostHandled{false};
} // namespace

void SetDisplayLostHandler(void (*handler)())
{
    displayLostHandler = handler;
}

void RunDisplayLostHandler()
{
    if (displayLostHandled.exchange(true)) return;
    if (displayLostHandler) displayLostHandler();
}

uint32_t cBackend::RandomSeed()
{
    return static_cast<uint32_t>(::time(nullptr));
}

static cBackend* activeBackend = nullptr;

cBackend& Backend()
{
    // Until a backend is installed, a headless one answers, so nothing ever calls through null.
    static cHeadlessBackend fallback;
    return activeBackend ? *activeBackend : fallback;
}

// The backend is not owned here: it must outlive its use, and null brings the fallback back.
void SetBackend(cBackend* backend)
{
    activeBackend = backend;
}

} // namespace mPlatform
