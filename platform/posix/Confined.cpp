// Files opened beneath a folder on Linux: openat2 with RESOLVE_BENEATH, and where the kernel
// lacks it, an ordinary open whose resolved path is checked afterwards.
#include "platform/Files.h"
#include "platform/posix/Beneath.h"
#include "platform/headless/MemoryFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mPlatform
{

namespace
{

// OpenBeneath and CreateBeneath both report errno through this table. EXDEV is what
// RESOLVE_BENEATH gives for a path that leaves the folder, ELOOP what a refused link gives. An
// error not named here, EACCES for one, comes out as Failed.
eBeneath FromErrno(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return eBeneath::Missing;
    case EXDEV:
    case ELOOP:
        return eBeneath::Outside;
    default:
        return eBeneath::Failed;
    }
}

// The path a descriptor stands for, as the kernel resolved it.
bool DescriptorPath(int fd, std::string& out)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the returned length alone marks the end of the text.
    const ssize_t n = ::readlink(link, buf, sizeof buf - 1);
    if (n <= 0) return false;
    out.assign(buf, static_cast<size_t>(n));
    return true;
}

// A relative name that climbs or names its own place is refused before the kernel sees it.
bool IsConfinedName(const char* relative)
{
    if (!relative || !*relative || relative[0] == '/') return false;
    const char* start = relative;
    for (const char* p = relative;; ++p)
    {
        // Each slash, and the final zero, closes the component that began at start. In "a/../b"
        // the second slash finds exactly two dots and refuses the name; "a..b" and "..." pass, and
        // so do empty and "." components.
        if (*p == '/' || *p == 0)
        {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
            if (*p == 0) return true;
            start = p + 1;
        }
    }
}

bool forceFallback = false;

} // namespace

void UseOpenBeneathFallback(bool on)
{
    forceFallback = on;
}

// The caller owns the returned descriptor. In-memory files are not looked at here, so
// cReadFile::OpenBeneath deals with them before it calls this.
int OpenBeneath(const char* folder, const char* relative, int flags, eBeneath& why)
{
    why = eBeneath::Failed;
    if (!folder || !*folder) return -1;
    if (!IsConfinedName(relative))
    {
        why = eBeneath::Outside;
        return -1;
    }
    // O_PATH needs no read permission on the folder, and holding the descriptor makes openat2, the
    // fallback and its check all speak of the same folder even if it is renamed meanwhile.
    const int dir = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
    {
        why = FromErrno(errno);
        return -1;
    }
    // The braces zero the mode too: openat2 rejects a nonzero mode when no file is to be created.
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = -1;
    if (forceFallback)
        errno = ENOSYS;
    else
        fd = static_cast<int>(::syscall(SYS_openat2, dir, relative, &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG))
    {
        // No openat2 (an older kernel, or a sandbox that filters it): open as usual and check
        // where the kernel went. A link may still lead anywhere inside the folder.
        fd = ::openat(dir, relative, flags | O_CLOEXEC);
        if (fd >= 0)
        {
            std::string base, reached;
            if (!DescriptorPath(dir, base) || !DescriptorPath(fd, reached))
            {
                ::close(fd);
                ::close(dir);
                why = eBeneath::Failed;
                return -1;
            }
            // With the slash, base "/data/game/" does not match a file reached at "/data/game2/x",
            // which a bare prefix would accept.
            if (base.back() != '/') base += '/';
            if (reached.compare(0, base.size(), base) != 0)
            {
                ::close(fd);
                ::close(dir);
                why = eBeneath::Outside;
                return -1;
            }
        }
    }
    // Saved first because close may overwrite errno, and FromErrno needs the error of the open.
    const int error = errno;
    ::close(dir);
    if (fd < 0)
    {
        why = FromErrno(error);
        return -1;
    }
    why = eBeneath::Opened;
    return fd;
}

// lstat looks at the name itself, so a link to a regular file answers false here, while
// IsRegularFile follows it and answers true.
bool IsPlainFile(const char* path)
{
    if (MemoryFilesOn()) return path && mMemoryFs::IsFile(path);
    struct stat st;
    return path && *path && ::lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsPlainFolder(const char* path)
{
    if (MemoryFilesOn()) return path && mMemoryFs::IsDirectory(path);
    struct stat st;
    return path && *path && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

cWriteFile::~cWriteFile()
{
    Close();
}

// Folders missing on the way are created and stay even if a later step fails. The old file is
// unlinked rather than truncated, so another hard link or an open reader keeps the old content.
eBeneath cWriteFile::CreateBeneath(const char* folder, const char* relative)
{
    Close();
    ok = true;
    if (!folder || !*folder || !IsConfinedName(relative)) return eBeneath::Outside;
    const std::string rel = relative;
    if (MemoryFilesOn())
    {
        std::string path = folder;
        if (path.back() != '/') path += '/';
        // For "a/b/c.txt" this makes "a" and then "a/b" below the folder.
        for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
            mMemoryFs::MakeDirectory((path + rel.substr(0, slash)).c_str());
        path += rel;
        // The empty file must exist from here on, as Write appends to it; a filled memoryPath
        // marks this object as open.
        if (!mMemoryFs::Write(path.c_str(), "", 0)) return eBeneath::Failed;
        memoryPath = path;
        return eBeneath::Opened;
    }

    // Folder by folder, each opened without following a link.
    int dir = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return FromErrno(errno);
    size_t start = 0;
    // Only the current folder's descriptor is held, and each part is looked up from it. For
    // "a//b/x" the parts are "a", an empty one that is skipped, and "b", which leaves "x" as the
    // file.
    for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', start))
    {
        const std::string part = rel.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        // EEXIST says nothing of what holds the name; the open below finds out whether it is a
        // real folder.
        if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST)
        {
            const int error = errno;
            ::close(dir);
            return FromErrno(error);
        }
        const int next = ::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(dir);
        // O_NOFOLLOW with O_PATH opens the link itself, which O_DIRECTORY then refuses.
        if (next < 0) return error == ENOTDIR || error == ELOOP ? eBeneath::Outside : FromErrno(error);
        dir = next;
    }
    const std::string last = rel.substr(start);
    // A name such as "a/" or "a/." ends without a file to create.
    if (last.empty() || last == ".")
    {
        ::close(dir);
        return eBeneath::NotRegular;
    }
    // Whatever had the name goes, a link or a FIFO included; a folder stays and is reported.
    if (::unlinkat(dir, last.c_str(), 0) != 0 && errno != ENOENT)
    {
        const int error = errno;
        ::close(dir);
        return error == EISDIR || error == EPERM ? eBeneath::NotRegular : FromErrno(error);
    }
    // O_EXCL makes the open fail if something took the name again after the unlink, so what is
    // opened is a new file.
    fd = ::openat(dir, last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int error = errno;
    ::close(dir);
    return fd >= 0 ? eBeneath::Opened : FromErrno(error);
}

bool cWriteFile::Write(const void* data, size_t length)
{
    if (!memoryPath.empty())
    {
        // Append stands before ok so that it still runs after an earlier failure, while the result
        // stays false.
        ok = mMemoryFs::Append(memoryPath.c_str(), data, length) && ok;
        return ok;
    }
    if (fd < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0)
    {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            // Stays false until Close, which thus reports a failed write even if later ones
            // succeed.
            ok = false;
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool cWriteFile::Close()
{
    bool closed = ok;
    // close comes first in the expression, so a failed write cannot skip it and leak the
    // descriptor.
    if (fd >= 0) closed = ::close(fd) == 0 && closed;
    // Taken before the members are reset; it makes a second Close, or one with nothing open,
    // return false.
    const bool wasOpen = fd >= 0 || !memoryPath.empty();
    fd = -1;
    memoryPath.clear();
    ok = true;
    return wasOpen && closed;
}

} // namespace mPlatform
