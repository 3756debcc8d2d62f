// The named lock, Shift-JIS conversion, the desktop opener and the backend registry.
#include "platform/Platform.h"
#include "platform/headless/Headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mPlatform
{

static int lockFd = -1;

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
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return eLockResult::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? eLockResult::AlreadyHeld : eLockResult::Unavailable;
    }
    lockFd = fd;
    return eLockResult::Acquired;
}

void ReleaseNamedLock()
{
    if (lockFd < 0) return;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    lockFd = -1;
}

static bool Convert(const char* to, const char* from, const char* in, std::string& out)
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
            result += '?';
            ++inPtr;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    out = std::move(result);
    return ok;
}

bool SjisToUtf8(const char* sjis, std::string& out)
{
    return Convert("UTF-8", "CP932", sjis, out);
}

bool Utf8ToSjis(const char* utf8, std::string& out)
{
    return Convert("CP932", "UTF-8", utf8, out);
}

bool ShellOpen(const char* path)
{
    if (!path || !*path) return false;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open returns quickly after handing the file on; reap it so no zombie is left.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static cBackend* activeBackend = nullptr;

cBackend& Backend()
{
    // Until a backend is installed, a headless one answers, so nothing ever calls through null.
    static cHeadlessBackend fallback;
    return activeBackend ? *activeBackend : fallback;
}

void SetBackend(cBackend* backend)
{
    activeBackend = backend;
}

} // namespace mPlatform
