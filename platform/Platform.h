// The one seam between the engine and the operating system.
//
// Engine folders include only this header (and headers of their own); everything that
// touches SDL2, GTK, FreeType, iconv, FFmpeg or POSIX lives below platform/.
//
// Two families of services:
//  - plain services that behave the same on every backend (files, directories, the
//    program's path, the named lock, Shift-JIS conversion), declared as free functions;
//  - services that differ between the desktop and the headless test platform (clock,
//    window, events, presentation, audio, dialogs), reached through the active cBackend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// Files and directories. Paths are native ('/' separated, UTF-8 or raw bytes).

// A read-only file opened for sequential access.
class cReadFile
{
  public:
    cReadFile() = default;
    ~cReadFile();
    cReadFile(const cReadFile&) = delete;
    cReadFile& operator=(const cReadFile&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return fd >= 0; }
    // Reads up to length bytes; *got receives the count actually read. False on an OS error.
    bool Read(void* buffer, size_t length, size_t* got);
    // Moves to an absolute offset; false when the position reached differs.
    bool Seek(uint64_t offset);
    uint64_t Size() const { return size; }

  private:
    int fd = -1;
    uint64_t size = 0;
};

struct sDirEntry
{
    std::string name;
    bool isDirectory = false;
};

// Lists a directory in the order the file system returns it ("." and ".." left out).
bool ListDirectory(const char* path, std::vector<sDirEntry>& out);
bool IsDirectory(const char* path);
bool IsRegularFile(const char* path);
bool MakeDirectory(const char* path);
// Writes a whole file through a temporary file in the same folder renamed over the old
// one, so a crash or a full disk never leaves a half-written file in its place.
bool WriteFileReplacing(const char* path, const void* data, size_t length);
// Appends bytes to a file, creating it when missing.
bool AppendToFile(const char* path, const void* data, size_t length);
bool RemoveFile(const char* path);

// The real path of the running executable (symbolic links resolved).
bool GetProgramPath(std::string& out);

// ---------------------------------------------------------------------------------------
// The processor's identification instruction (CPUID). Both answer false off x86.
bool CpuidSupported();
// Runs CPUID for leaf (sub-leaf 0) into regs: eax, ebx, ecx, edx. No range check here.
bool Cpuid(uint32_t leaf, uint32_t regs[4]);

// ---------------------------------------------------------------------------------------
// The single-instance guard: a lock file held with flock in the user's runtime directory
// (or the temp directory). Released by ReleaseNamedLock or at process exit.
enum class eLockResult
{
    Acquired,
    AlreadyHeld,
    Unavailable,
};
eLockResult AcquireNamedLock(const char* name);
void ReleaseNamedLock();

// ---------------------------------------------------------------------------------------
// Shift-JIS (code page 932) conversion. The only place where text changes encoding.
bool SjisToUtf8(const char* sjis, std::string& out);
bool Utf8ToSjis(const char* utf8, std::string& out);

// Hands a file to the desktop's opener (xdg-open), started directly without a shell.
bool ShellOpen(const char* path);

// ---------------------------------------------------------------------------------------
// Events delivered by the active backend.

enum class eEventType
{
    None,
    CloseRequest,  // the window frame asked to close (title-bar button, Alt+F4)
    Quit,          // the platform's quit message: the window is gone
    FocusGained,
    FocusLost,
    Exposed,       // the window needs repainting
    MaximizeRequest,
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    MouseWheel,
    PadButtonDown,
    PadButtonUp,
    PadAxis,
    MenuItem,      // an item of the popup menu was chosen (value = item identifier)
};

// Key codes of our own, independent of any platform's.
enum eKey : int32_t
{
    KeyNone = 0,
    KeyReturn = 13,
    KeyEscape = 27,
    KeySpace = 32,
    KeyTab = 9,
    KeyBackspace = 8,
    // printable ASCII letters and digits use their upper-case ASCII codes ('A'..'Z', '0'..'9')
    KeyUp = 0x100,
    KeyDown,
    KeyLeft,
    KeyRight,
    KeyPageUp,
    KeyPageDown,
    KeyHome,
    KeyEnd,
    KeyInsert,
    KeyDelete,
    KeyF1 = 0x120, // F1..F12 are KeyF1 + 0 .. 11
    KeyPad0 = 0x140, // keypad digits KeyPad0 + 0 .. 9
    KeyPadEnter = 0x150,
    KeyPadPlus,
    KeyPadMinus,
    KeyPadMultiply,
    KeyPadDivide,
    KeyPadPeriod,
    KeyShift = 0x160,
    KeyControl,
    KeyAlt,
};

enum eModifier : uint32_t
{
    ModShift = 1,
    ModControl = 2,
    ModAlt = 4,
};

enum eMouseButton : int32_t
{
    MouseLeft = 1,
    MouseMiddle = 2,
    MouseRight = 3,
};

struct sEvent
{
    eEventType type = eEventType::None;
    int32_t key = KeyNone;   // KeyDown / KeyUp
    uint32_t mods = 0;       // eModifier bits held at the time of the event
    bool repeat = false;     // key auto-repeat
    int32_t button = 0;      // mouse or pad button
    int32_t x = 0, y = 0;    // pointer position in frame pixels (0..799, 0..599)
    int32_t wheel = 0;       // wheel steps, positive away from the user
    int32_t axis = 0;        // PadAxis: 0 = x, 1 = y
    int32_t value = 0;       // PadAxis position 0..65535, MenuItem identifier
};

// ---------------------------------------------------------------------------------------
// The backend: what differs between the desktop and the headless test platform.

class cBackend
{
  public:
    virtual ~cBackend() = default;

    // Millisecond clock; wraps around like a 32-bit counter.
    virtual uint32_t GetTicks() = 0;
    virtual void SleepMs(uint32_t ms) = 0;

    // Main window with a client area of width x height; the title is UTF-8.
    virtual bool CreateMainWindow(const char* titleUtf8, int width, int height) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasMainWindow() const = 0;
    virtual bool IsActive() const = 0;
    virtual void SetWindowTitle(const char* titleUtf8) = 0;

    // Takes the next pending event; false when none is queued.
    virtual bool PollEvent(sEvent& ev) = 0;
    // Posts a close request to the main window (delivered through PollEvent).
    virtual void PostCloseRequest() = 0;

    // Shows a 24-bit blue-green-red top-down frame.
    virtual void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) = 0;

    // Keyboard modifier state right now (eModifier bits).
    virtual uint32_t ModifierState() = 0;
};

// The active backend. The program installs the desktop backend; tests install the
// headless one. Never null once installed.
cBackend& Backend();
void SetBackend(cBackend* backend);

// The desktop backend on SDL2 (owned by the caller).
cBackend* CreateDesktopBackend();

// Convenience wrappers for the most used calls.
inline uint32_t GetTicks() { return Backend().GetTicks(); }
inline void SleepMs(uint32_t ms) { Backend().SleepMs(ms); }

} // namespace mPlatform
