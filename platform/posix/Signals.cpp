// Quit signals: SIGTERM, SIGINT and SIGHUP only raise a flag that the backends turn into a
// close request of the main window.
#include "platform/System.h"

#include <atomic>
#include <csignal>

namespace mPlatform
{

namespace
{

std::atomic<bool> quitSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

void OnQuitSignal(int)
{
    quitSignal.store(true, std::memory_order_relaxed);
}

} // namespace

void InstallQuitSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

bool TakeQuitSignal()
{
    return quitSignal.exchange(false, std::memory_order_relaxed);
}

bool QuitSignalPending()
{
    return quitSignal.load(std::memory_order_relaxed);
}

} // namespace mPlatform
