// The operating system's plain services: local time, the OS version and memory size, the
// processor's identification (CPUID), the single-instance lock, handing files to the desktop's
// opener, and the quit signals. The millisecond clock belongs to the backend (Backend.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// The local wall-clock time: calendar fields, and the same moment as a count of 100 ns
// intervals since 1601-01-01 00:00 local time.
struct sLocalTime
{
    int32_t year = 0, month = 0, day = 0; // month 1..12, day 1..31
    int32_t hour = 0, minute = 0, second = 0;
    uint64_t intervals = 0;
};
bool GetLocalTime(sLocalTime& out);

// The operating system for the system information page: the distribution's name and version
// from os-release, and the kernel's version numbers.
struct sOsVersion
{
    std::string name, edition;
    int32_t major = 0, minor = 0, patch = 0;
};
bool GetOsVersion(sOsVersion& out);
// Total physical memory in bytes; 0 when unknown.
uint64_t TotalMemoryBytes();
// Brings in the whole pages of a block at once, ready to be written, instead of a fault per
// page as each is first written; what the block holds is kept. False when the system cannot
// (the pages then come in as they are written).
bool PopulatePages(void* start, size_t bytes);

// ---------------------------------------------------------------------------------------
// The processor's identification instruction (CPUID). Both answer false off x86.
bool CpuidSupported();
// Runs CPUID for leaf (sub-leaf 0) into regs: eax, ebx, ecx, edx. No range check here.
bool Cpuid(uint32_t leaf, uint32_t regs[4]);

// ---------------------------------------------------------------------------------------
// The single-instance guard: a lock file "<name>.lock" held with flock in the given folder,
// or without one in the user's runtime directory (or the temp directory). Released by
// ReleaseNamedLock or at process exit.
enum class eLockResult
{
    Acquired,
    AlreadyHeld,
    Unavailable,
};
eLockResult AcquireNamedLock(const char* name, const char* folder = nullptr);
void ReleaseNamedLock();
// The holder writes a short note into its lock (its window, for a second start to raise);
// false when no lock is held or the note does not fit 63 bytes.
bool SetNamedLockNote(const std::string& note);
// After AcquireNamedLock answered AlreadyHeld: the holder's note, empty when it left none.
const std::string& HeldLockNote();

// ---------------------------------------------------------------------------------------
// Hands a file to the desktop's opener (xdg-open), started directly without a shell. The
// opener runs on by itself: the call returns once it is started, and finished openers are
// reaped by later calls (and by ReapOpeners), so the window never waits for one.
bool ShellOpen(const char* path);
// Collects openers that have exited; returns how many are still running.
int ReapOpeners();

// ---------------------------------------------------------------------------------------
// Quit signals. Once installed, SIGTERM, SIGINT and SIGHUP each become a close request that
// the backend's next PollEvent delivers, so the program quits the way a close of the window
// does. The desktop backend installs them; headless tests may raise a signal themselves.
void InstallQuitSignalHandlers();
// True when a quit signal arrived since the last call (the signal is taken).
bool TakeQuitSignal();
// True when a quit signal arrived and was not taken yet (it stays for TakeQuitSignal).
bool QuitSignalPending();

// ---------------------------------------------------------------------------------------
// The connection to the display lost (the X server went away). Nothing can be shown any
// more, and the window system's library does not let the program carry on: the desktop
// backend runs the handler, which saves what a close saves, and the program then ends with
// status 0 as after a close request. The handler must not touch the display.
void SetDisplayLostHandler(void (*handler)());
// Runs the handler once (later calls do nothing); for the backend.
void RunDisplayLostHandler();

} // namespace mPlatform
