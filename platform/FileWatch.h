// Changes to the files under a folder, as the operating system reports them (inotify), for
// a maker's live reload. Main thread only.
#pragma once

#include <map>
#include <string>

namespace mPlatform
{

class cFileWatch
{
  public:
    cFileWatch() = default;
    ~cFileWatch() { Stop(); }
    cFileWatch(const cFileWatch&) = delete;
    cFileWatch& operator=(const cFileWatch&) = delete;

    // Watches folder and every folder beneath it (folders made later too). False when the
    // system offers no watch.
    bool Start(const char* folder);
    void Stop();
    bool Watching() const { return fd >= 0; }
    // True when a file under the folder was written, made, moved or removed since the last
    // call. Never waits.
    bool Changed();

  private:
    void WatchTree(const std::string& folder, int depth);

    int fd = -1;
    std::map<int, std::string> folders; // watch descriptor -> folder
};

} // namespace mPlatform
