// A few threads kept for work that is split into parts and done at once (inflating a large
// picture's image data): starting threads for every picture costs more than the parts save,
// and a thread started afresh can sit on the busy processor of the thread that started it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class cWorkerPool
{
  public:
    // The pool every caller shares; its threads start with its first use.
    static cWorkerPool& Shared();

    explicit cWorkerPool(unsigned threads);
    ~cWorkerPool();
    cWorkerPool(const cWorkerPool&) = delete;
    cWorkerPool& operator=(const cWorkerPool&) = delete;

    unsigned Threads() const { return unsigned(threads.size()); }

    // Runs part(context, i) for i from 1 to count - 1 on the pool's threads, one thread per
    // part, and own(context) on the calling thread meanwhile; the parts no thread has taken
    // when own returns are dropped (a thread kept from starting by a busy machine holds
    // nothing up). Returns once own and every part taken have ended. False at once, with
    // nothing run, when another caller is using the pool or there are more parts than threads.
    bool Run(unsigned count, void (*part)(void*, unsigned), void (*own)(void*), void* context);

  private:
    void Serve();

    std::mutex busy; // held by the caller whose parts run
    std::mutex lock; // guards everything below
    std::condition_variable wake, ended;
    uint64_t generation = 0;
    unsigned nextPart = 0, partCount = 0, running = 0;
    void (*work)(void*, unsigned) = nullptr;
    void* workContext = nullptr;
    bool quit = false;
    std::vector<std::thread> threads;
};
