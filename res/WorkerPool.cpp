/*
 * Keeps threads waiting in Serve and lets one caller at a time hand them the numbered parts of a
 * job through Run. The job sits in fields guarded by lock: a new generation and a wake-up start
 * it, and the count in running tells Run when the last part taken has ended.
 */
#include "res/WorkerPool.h"

#include <algorithm>

cWorkerPool& cWorkerPool::Shared()
{
    // One thread fewer than the processors: the caller does a part too. At most seven.
    static cWorkerPool pool(std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1));
    return pool;
}

cWorkerPool::cWorkerPool(unsigned count)
{
    threads.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back(&cWorkerPool::Serve, this);
}

cWorkerPool::~cWorkerPool()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        quit = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

bool cWorkerPool::Run(unsigned count, void (*part)(void*, unsigned), void (*own)(void*), void* context)
{
    if (count == 0 || count - 1 > threads.size()) return false;
    std::unique_lock<std::mutex> user(busy, std::try_to_lock);
    if (!user.owns_lock()) return false;
    {
        std::lock_guard<std::mutex> guard(lock);
        work = part;
        workContext = context;
        nextPart = 1;
        partCount = count;
        running = count - 1;
        ++generation;
    }
    if (count > 1) wake.notify_all();
    own(context);
    // Parts no thread has taken by now are not run: the caller's work decided without them.
    std::unique_lock<std::mutex> guard(lock);
    // With count 4 and two parts taken, nextPart is 3: one part is struck off running, and
    // lowering partCount to 3 keeps a late thread from taking it.
    running -= partCount - nextPart;
    partCount = nextPart;
    ended.wait(guard, [&] { return running == 0; });
    work = nullptr;
    workContext = nullptr;
    return true;
}

void cWorkerPool::Serve()
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> guard(lock);
    for (;;)
    {
        wake.wait(guard, [&] { return quit || (generation != seen && nextPart < partCount); });
        if (quit) return;
        // Marking the run as seen holds a thread to one part per run, which is why Run refuses
        // more parts than threads.
        seen = generation;
        const unsigned index = nextPart++;
        void (*const part)(void*, unsigned) = work;
        void* const context = workContext;
        guard.unlock();
        part(context, index);
        guard.lock();
        if (--running == 0) ended.notify_all();
    }
}
