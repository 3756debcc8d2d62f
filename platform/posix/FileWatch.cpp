#include "platform/FileWatch.h"

#include "platform/Files.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace mPlatform
{

namespace
{
// What counts as a change: a file written and closed, made, moved in or out, or removed.
constexpr uint32_t kChangeMask = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// A game's folders are shallow; a deeper tree (or a loop of links) is not followed further.
constexpr int kMaxDepth = 8;
} // namespace

bool cFileWatch::Start(const char* folder)
{
    Stop();
    if (!folder || !*folder) return false;
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    WatchTree(folder, 0);
    if (folders.empty())
    {
        Stop();
        return false;
    }
    return true;
}

void cFileWatch::WatchTree(const std::string& folder, int depth)
{
    const int wd = ::inotify_add_watch(fd, folder.c_str(), kChangeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) return;
    folders[wd] = folder;
    if (depth >= kMaxDepth) return;
    std::vector<sDirEntry> entries;
    if (!ListDirectory(folder.c_str(), entries)) return;
    for (const sDirEntry& entry : entries)
        if (entry.isDirectory) WatchTree(folder + "/" + entry.name, depth + 1);
}

void cFileWatch::Stop()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
    folders.clear();
}

bool cFileWatch::Changed()
{
    if (fd < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;)
        {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW)
            {
                changed = true;
                continue;
            }
            if (ev->mask & IN_IGNORED)
            {
                folders.erase(ev->wd);
                continue;
            }
            changed = true;
            // A folder made (or moved in) under a watched one is watched from now on.
            if ((ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO)) && ev->len > 0)
            {
                const auto parent = folders.find(ev->wd);
                if (parent != folders.end()) WatchTree(parent->second + "/" + ev->name, 1);
            }
        }
    }
    return changed;
}

} // namespace mPlatform
