// Files, directories and the program's path on POSIX.
#include "platform/Files.h"
#include "platform/headless/MemoryFiles.h"
#include "platform/posix/Beneath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mPlatform
{

cReadFile::~cReadFile()
{
    Close();
}

// Links are followed. The members are filled only once the file is accepted, so after a failure
// the reader is closed, whatever it held before.
bool cReadFile::Open(const char* path)
{
    Close();
    if (!path || !*path) return false;
    if (MemoryFilesOn())
    {
        memory = mMemoryFs::Open(path);
        if (!memory) return false;
        size = memory->size();
        position = 0;
        return true;
    }
    // A FIFO would block the open itself until a writer came: it is opened without waiting
    // and refused below with everything else that is not a regular file.
    int f = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f < 0) return false;
    struct stat st;
    // fstat asks about the descriptor already open, so the answer holds for the very file that
    // will be read, even if the path is replaced meanwhile.
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(f);
        return false;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(f, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    fd = f;
    // The size is taken once at opening; a file that grows later does not change it.
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

eBeneath cReadFile::OpenBeneath(const char* folder, const char* relative)
{
    Close();
    if (!folder || !*folder || !relative || !*relative) return eBeneath::Missing;
    if (MemoryFilesOn())
    {
        // The in-memory files have no links: the joined path is the file.
        std::string path = folder;
        if (path.back() != '/') path += '/';
        path += relative;
        return Open(path.c_str()) ? eBeneath::Opened : eBeneath::Missing;
    }
    eBeneath why = eBeneath::Failed;
    // The namespace must be spelled out, since the plain name would find this member function
    // instead. O_NONBLOCK serves the same purpose as in Open.
    const int f = mPlatform::OpenBeneath(folder, relative, O_RDONLY | O_NONBLOCK, why);
    if (f < 0) return why;
    struct stat st;
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(f);
        return eBeneath::NotRegular;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(f, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    fd = f;
    size = static_cast<uint64_t>(st.st_size);
    return eBeneath::Opened;
}

void cReadFile::Close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
    size = 0;
    memory.reset();
    position = 0;
}

// Reaching the end of the file is not an error: the call returns true and got tells how many bytes
// came. After a read error got stays 0, though part of the buffer may already be overwritten.
bool cReadFile::Read(void* buffer, size_t length, size_t* got)
{
    if (got) *got = 0;
    if (memory)
    {
        // Seek may have put position past the end. With 10 bytes and position 25 the test gives 0,
        // where the unsigned subtraction would wrap to a huge count. At position 6, asking for 8
        // bytes gives the 4 left.
        const uint64_t left = position < memory->size() ? memory->size() - position : 0;
        const size_t n = length < left ? length : static_cast<size_t>(left);
        if (n > 0) std::memcpy(buffer, memory->data() + position, n);
        position += n;
        if (got) *got = n;
        return true;
    }
    if (fd < 0) return false;
    size_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (total < length)
    {
        // read may deliver less than asked, so the loop goes on until the buffer is full or a 0
        // marks the end of the file.
        ssize_t n = ::read(fd, out + total, length - total);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    if (got) *got = total;
    return true;
}

bool cReadFile::Seek(uint64_t offset)
{
    // In memory any offset is accepted, and a Read from past the end yields 0 bytes.
    if (memory)
    {
        position = offset;
        return true;
    }
    if (fd < 0) return false;
    off_t reached = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
    // An offset that does not fit off_t changes in the cast; comparing the place reached with the
    // one asked for turns that into a failure.
    return reached >= 0 && static_cast<uint64_t>(reached) == offset;
}

// The old contents of out are dropped even when the listing fails. On disk the entries come in the
// order readdir gives them, unsorted, and a link to a folder counts as a directory.
bool ListDirectory(const char* path, std::vector<sDirEntry>& out)
{
    out.clear();
    if (MemoryFilesOn()) return mMemoryFs::List(path, out);
    DIR* dir = ::opendir(path);
    if (!dir) return false;
    std::string base = path;
    if (!base.empty() && base.back() != '/') base += '/';
    while (dirent* e = ::readdir(dir))
    {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        sDirEntry entry;
        entry.name = e->d_name;
        // The entry's type comes with its name on most file systems; only where it does not,
        // and for links (whose target decides), does the entry cost a stat of its own.
        if (e->d_type == DT_DIR)
            entry.isDirectory = true;
        else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            entry.isDirectory = IsDirectory((base + e->d_name).c_str());
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

// stat follows links, so a link to a folder answers true and a dangling link false.
bool IsDirectory(const char* path)
{
    if (MemoryFilesOn()) return path && mMemoryFs::IsDirectory(path);
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const char* path)
{
    if (MemoryFilesOn()) return path && mMemoryFs::IsFile(path);
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDirectory(const char* path)
{
    if (!path || !*path) return false;
    if (MemoryFilesOn()) return mMemoryFs::MakeDirectory(path);
    if (::mkdir(path, 0755) == 0) return true;
    // EEXIST also comes up when a file holds the name, so only a folder, or a link to one, counts
    // as success.
    return errno == EEXIST && IsDirectory(path);
}

static bool WriteAll(int fd, const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0)
    {
        ssize_t n = ::write(fd, p, length);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The data goes to a temporary file beside the target, which keeps both on one file system as
// rename requires. A reader opening path finds the whole old content or the whole new one. If path
// is a link, the link itself is replaced.
bool WriteFileReplacing(const char* path, const void* data, size_t length, eFileWrite mode)
{
    if (!path || !*path) return false;
    if (MemoryFilesOn()) return mMemoryFs::Write(path, data, length);
    std::string temp = std::string(path) + ".tmpXXXXXX";
    // mkstemp writes the chosen name over the X's in temp, which the later steps rely on. It
    // creates the file for the owner alone, hence the fchmod that follows.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    // The sync has to come before the rename, or after a crash the name could stand for content
    // that never reached the disk.
    bool ok =
        (length == 0 || WriteAll(fd, data, length)) && (mode != eFileWrite::Durable || ::fsync(fd) == 0);
    // Closing comes first so that it happens after a failed write too; its own error counts as a
    // failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok && mode == eFileWrite::Replaced)
    {
        // Swapping the two names is as atomic as the rename and much cheaper where the file
        // system starts writing a renamed-over file's replacement out (ext4 does); the old
        // content then goes with the temporary name. A missing target or a file system without
        // the exchange falls back to the rename.
        struct stat target;
        // The exchange would swap with a folder or a link just as readily, so only a regular file
        // may take this way. After the swap temp names the old content, and the unlink removes
        // that.
        if (::lstat(path, &target) == 0 && S_ISREG(target.st_mode) &&
            ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path, RENAME_EXCHANGE) == 0)
        {
            ::unlink(temp.c_str());
            return true;
        }
    }
    if (ok) ok = ::rename(temp.c_str(), path) == 0;
    // A failed write or rename leaves the target as it was and no temporary file behind.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// A missing file is created, readable and writable by its owner only. O_APPEND has the kernel
// place each write at the current end, so another appender's data is not overwritten.
bool AppendToFile(const char* path, const void* data, size_t length)
{
    if (!path || !*path) return false;
    if (MemoryFilesOn()) return mMemoryFs::Append(path, data, length);
    // Never through a link, never blocking on a FIFO, and only into a regular file.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    bool ok = WriteAll(fd, data, length);
    return (::close(fd) == 0) && ok;
}

bool RemoveFile(const char* path)
{
    if (MemoryFilesOn()) return path && mMemoryFs::Remove(path);
    return path && ::unlink(path) == 0;
}

// On disk an existing file at the new name is replaced without a question, and a move to another
// file system fails.
bool RenameFile(const char* from, const char* to)
{
    if (MemoryFilesOn()) return from && to && mMemoryFs::Rename(from, to);
    return from && to && ::rename(from, to) == 0;
}

// On failure size keeps its old value. Links are followed, and a folder counts as a failure.
bool FileSize(const char* path, uint64_t& size)
{
    if (MemoryFilesOn())
    {
        auto bytes = path ? mMemoryFs::Open(path) : nullptr;
        if (!bytes) return false;
        size = bytes->size();
        return true;
    }
    struct stat st;
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

// lstat makes a dangling link count as existing, though IsDirectory and IsRegularFile both deny
// it.
bool PathExists(const char* path)
{
    if (MemoryFilesOn()) return path && (mMemoryFs::IsFile(path) || mMemoryFs::IsDirectory(path));
    struct stat st;
    return path && *path && ::lstat(path, &st) == 0;
}

// The new folder is open to its owner only, and removing it is left to the caller. An empty TMPDIR
// counts as unset.
bool MakeTemporaryDirectory(std::string& out)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrune-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp edits the pattern in place and needs the terminating zero, which the copied range
    // lacks.
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return false;
    out = buf.data();
    return true;
}

// A child that cannot be removed does not stop the rest, but the result is then false.
bool RemoveDirectoryTree(const char* path)
{
    if (!path || !*path) return false;
    std::vector<sDirEntry> items;
    if (!ListDirectory(path, items)) return false;
    bool ok = true;
    for (const sDirEntry& item : items)
    {
        const std::string child = std::string(path) + "/" + item.name;
        // A link is removed itself, never followed.
        struct stat st;
        // item.isDirectory cannot decide here: it is true for a link to a folder, and recursing
        // into that would empty the folder it points to.
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ok = RemoveDirectoryTree(child.c_str()) && ok;
        else
            ok = RemoveFile(child.c_str()) && ok;
    }
    return ::rmdir(path) == 0 && ok;
}

bool GetProgramPath(std::string& out)
{
    char buf[PATH_MAX];
    // One byte is held back for the zero added below, as readlink writes none.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = 0;
    char resolved[PATH_MAX];
    // realpath fails when the program's file was deleted or replaced while running; the kernel's
    // own text for the link is used then.
    if (::realpath(buf, resolved))
        out = resolved;
    else
        out = buf;
    return true;
}

// The path must exist, as realpath resolves each part on disk. On failure out is left alone.
bool RealPath(const char* path, std::string& out)
{
    if (!path || !*path) return false;
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved)) return false;
    out = resolved;
    return true;
}

// A folder needs search permission besides write permission, because without it no entry can be
// created inside.
bool IsWritable(const char* path)
{
    // access() answers for the real user and sees read-only mounts and immutable folders
    // even for root, whom the permission bits do not stop.
    return path && *path && ::access(path, W_OK) == 0 && (!IsDirectory(path) || ::access(path, X_OK) == 0);
}

// Works upwards until it meets an existing folder, then creates downwards as the calls return:
// with only "/a" present, "/a/b/c" makes "/a/b" first and then "/a/b/c".
bool MakeDirectories(const char* path)
{
    if (!path || !*path) return false;
    std::string p = path;
    // A trailing slash would make the last component empty and the parent the same folder again;
    // the size test keeps "/" itself whole.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (IsDirectory(p.c_str())) return true;
    size_t slash = p.find_last_of('/');
    // The parent of "/a" is the root and that of a bare "a" the current folder; neither needs
    // making, so the recursion ends there.
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(p.substr(0, slash).c_str())) return false;
    if (::mkdir(p.c_str(), 0700) == 0) return true;
    // Another process may have made the folder since the first check, which is as good as having
    // made it here.
    return errno == EEXIST && IsDirectory(p.c_str());
}

// Only the path is worked out; the folder may not exist yet.
bool GetUserFolder(eUserFolder which, std::string& out)
{
    const char* variable = which == eUserFolder::Data    ? "XDG_DATA_HOME"
                           : which == eUserFolder::State ? "XDG_STATE_HOME"
                                                         : "XDG_RUNTIME_DIR";
    const char* value = std::getenv(variable);
    // A relative value is ignored as if unset, as the XDG convention asks.
    if (value && value[0] == '/')
    {
        out = value;
        while (out.size() > 1 && out.back() == '/')
            out.pop_back();
        return true;
    }
    // The runtime folder has no default: the caller chooses another place.
    if (which == eUserFolder::Runtime) return false;
    std::string home;
    // Without an absolute HOME the user's entry in the password database decides, and if that has
    // no absolute path either, the call fails.
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/')
        home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    else
        return false;
    // Trimming turns "/home/user/" into "/home/user", so that the suffix gives
    // "/home/user/.local/share" without a doubled slash.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    out = home + (which == eUserFolder::Data ? "/.local/share" : "/.local/state");
    return true;
}

} // namespace mPlatform
