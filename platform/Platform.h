// The one seam between the engine and the operating system.
//
// Engine folders include only this header (and headers of their own); everything that
// touches SDL2, GTK, FreeType, iconv, FFmpeg or POSIX lives below platform/.
//
// Two families of services:
//  - plain services that behave the same on every backend (files, directories, the
//    program's path, the named lock, Shift-JIS conversion), declared as free functions;
//  - services that differ between the desktop and the headless test platform (clock,
//    window, events, presentation, dialogs), reached through the active cBackend.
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
// How far a replacing write goes before it returns.
enum class eFileWrite
{
    // Flushed to the disk (fsync) before the rename: survives a power cut.
    Durable,
    // Renamed without a flush: survives the program being killed, costs no disk wait.
    Replaced,
};
// Writes a whole file through a temporary file in the same folder renamed over the old
// one, so a crash or a full disk never leaves a half-written file in its place.
bool WriteFileReplacing(const char* path, const void* data, size_t length,
                        eFileWrite mode = eFileWrite::Durable);
// Appends bytes to a file, creating it when missing.
bool AppendToFile(const char* path, const void* data, size_t length);
bool RemoveFile(const char* path);
// A new empty folder of the program's own under the temporary directory (its path, no
// trailing '/'), and the removal of a folder with everything below it.
bool MakeTemporaryDirectory(std::string& out);
bool RemoveDirectoryTree(const char* path);

// The real path of the running executable (symbolic links resolved).
bool GetProgramPath(std::string& out);
// The absolute path of an existing file or folder with every symbolic link resolved.
bool RealPath(const char* path, std::string& out);
// True when the process may create and change files in the folder (or change the file):
// permissions, a read-only mount and an immutable folder all count.
bool IsWritable(const char* path);
// Creates a folder and any missing folders above it (new ones readable by the user only).
bool MakeDirectories(const char* path);

// The user's folders of the XDG base directory rules: $XDG_DATA_HOME (else ~/.local/share),
// $XDG_STATE_HOME (else ~/.local/state) and $XDG_RUNTIME_DIR (no default). A variable that
// holds a relative path is ignored, as the rules say. No trailing '/'.
enum class eUserFolder
{
    Data,
    State,
    Runtime,
};
bool GetUserFolder(eUserFolder which, std::string& out);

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

// ---------------------------------------------------------------------------------------
// Shift-JIS (code page 932) conversion. The only place where text changes encoding.
bool SjisToUtf8(const char* sjis, std::string& out);
bool Utf8ToSjis(const char* utf8, std::string& out);

// ---------------------------------------------------------------------------------------
// Glyphs: installed outline fonts rendered anti-aliased and reduced to 17 grey levels
// (0 = untouched .. 16 = full colour), with the metrics the text renderer places them by.
// Main thread only.

class cGlyphFont;

struct sGlyphBitmap
{
    // Size of the black box (the bitmap) in pixels; 0 x 0 for a glyph that draws nothing.
    int32_t blackBoxX = 0, blackBoxY = 0;
    // Top-left corner of the black box relative to the pen, y pointing up. Vertical fonts
    // give it for the line turned a quarter clockwise, its ascent side facing right.
    int32_t originX = 0, originY = 0;
    // How far the pen moves (vertical fonts: cellIncY < 0, the pen goes down).
    int32_t cellIncX = 0, cellIncY = 0;
    // Rows of ((blackBoxX + 3) & ~3) bytes, top row first; null when the box is empty.
    // Valid until the next RenderGlyph, DeleteGlyphFont or ReleaseGlyphService call.
    const uint8_t* levels = nullptr;
};

// A font for a face name in Shift-JIS ("@" in front asks for vertical writing) whose cell
// height (ascent + descent) is cellHeight pixels. Null when no font can be found.
cGlyphFont* CreateGlyphFont(const char* faceSjis, int32_t cellHeight);
void DeleteGlyphFont(cGlyphFont* font);
// The font's ascent in pixels (0 for a null font).
int32_t GlyphFontAscent(const cGlyphFont* font);
// One character given as a Shift-JIS code (lead * 256 + trail, or a single byte); large
// scales it by 1 + 0x7FFF / 65536. False when the code has no character.
bool RenderGlyph(cGlyphFont* font, uint32_t sjisCode, bool large, sGlyphBitmap& out);
// Frees the font library and every font still open (shutdown).
void ReleaseGlyphService();

// ---------------------------------------------------------------------------------------
// Inflating a zlib stream whole (the image data of a PNG picture).

// Fills out with the first outBytes bytes the stream gives; false when the stream ends,
// fails or runs out before that. Whatever follows them is not looked at, and the
// stream's checksum is not checked. The whole stream goes to libdeflate in one call;
// streams it refuses go to zlib, so the result is always zlib's.
bool InflateZlibStream(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes);
// The same through zlib's streaming inflater alone: the reference of the fast path.
bool InflateZlibStreamWithZlib(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes);

// Compresses bytes into one zlib stream at a fixed level (the same bytes always give the same
// stream); false on failure. And the CRC-32 of PNG chunks, continued from crc.
bool DeflateZlibStream(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

// Hands a file to the desktop's opener (xdg-open), started directly without a shell.
bool ShellOpen(const char* path);

// ---------------------------------------------------------------------------------------
// Ogg Vorbis decoding (vorbisfile) on a data source of the caller's, read through four
// callbacks with the C library's fread/fseek/fclose/ftell meanings. Not thread-safe: one
// decoder is used by one thread at a time.

struct sVorbisCallbacks
{
    size_t (*read)(void* destination, size_t itemSize, size_t itemCount, void* source);
    int (*seek)(void* source, int64_t offset, int whence);
    int (*close)(void* source);
    long (*tell)(void* source);
};

class cVorbisDecoder;

// Opens a decoder on the source (no initial bytes); null when the stream is rejected. On
// failure the source is not closed.
cVorbisDecoder* OpenVorbis(void* source, const sVorbisCallbacks& callbacks);
// Clears the decoder, which closes the source through its close callback.
void CloseVorbis(cVorbisDecoder* decoder);
bool VorbisStreamInfo(cVorbisDecoder* decoder, int32_t& channels, int32_t& rate);
// The first value of a comment tag (the tag compared as vorbisfile does, ignoring case);
// false when the stream has no comment block or no such tag.
bool VorbisComment(cVorbisDecoder* decoder, const char* tag, std::string& value);
// PCM positions and lengths in sample frames; negative on failure.
int64_t VorbisPcmTell(cVorbisDecoder* decoder);
int64_t VorbisPcmTotal(cVorbisDecoder* decoder);
bool VorbisPcmSeek(cVorbisDecoder* decoder, int64_t frame);
// Decodes up to length bytes of interleaved 16-bit signed little-endian PCM: the bytes
// produced, 0 at the end of the stream, negative for a hole or damaged data.
int32_t VorbisRead(cVorbisDecoder* decoder, void* buffer, int32_t length, int32_t& section);

// ---------------------------------------------------------------------------------------
// Sound output: one stream at 44100 Hz, 16 bits, stereo, into which the buffers that are
// playing are mixed. Each buffer holds 16-bit PCM in its own channel count and rate and is
// converted to the output as it plays; mono plays at equal level on both sides. Buffers are
// named by a non-zero identifier; an identifier that names no buffer (released, or never
// made because there is no output) makes every call fail quietly. Safe to call from any
// thread; a region of a buffer locked by one thread must not be released by another.

constexpr int32_t kOutputRate = 44100;
// Attenuation in hundredths of a decibel: 0 is full level, kSilence nothing.
constexpr int32_t kSilence = -10000;

// Up to two regions of a buffer (the second when the locked range wraps past its end).
struct sSoundRegions
{
    uint8_t* first = nullptr;
    uint32_t firstBytes = 0;
    uint8_t* second = nullptr;
    uint32_t secondBytes = 0;
};

// A buffer of bytes (rounded down to whole frames) in the format, silent, stopped, at full
// level. 0 without an output stream, for a size of 0 or a format outside 1..2 channels and
// 1000..192000 Hz.
uint32_t CreateSoundBuffer(int32_t channels, int32_t rate, uint32_t bytes);
void ReleaseSoundBuffer(uint32_t buffer);
// Locks bytes from offset (both taken modulo the buffer's size) for writing.
bool LockSoundBuffer(uint32_t buffer, uint32_t offset, uint32_t bytes, sSoundRegions& regions);
void UnlockSoundBuffer(uint32_t buffer);
// Starts playing from the current position, once or looping.
bool PlaySoundBuffer(uint32_t buffer, bool loop);
void StopSoundBuffer(uint32_t buffer);
// -10000..0, applied as the gain 10^(attenuation / 2000); values outside are limited.
bool SetSoundVolume(uint32_t buffer, int32_t attenuation);
bool SetSoundPosition(uint32_t buffer, uint32_t offset);
// The byte offset being played and the first offset that may be written (the output has
// taken everything before it).
bool GetSoundPositions(uint32_t buffer, uint32_t& play, uint32_t& write);
bool SoundIsPlaying(uint32_t buffer);

class cMixer;

// ---------------------------------------------------------------------------------------
// Movies (FFmpeg): a file's pictures scaled into a frame of the caller's size with the aspect
// kept and black bars, and its sound as 44100 Hz 16-bit stereo. One thread at a time.

class cMovieDecoder;

// Null when the file cannot be played (missing, not a movie, no picture stream).
cMovieDecoder* OpenMovie(const char* path);
void CloseMovie(cMovieDecoder* movie);
bool MovieHasSound(cMovieDecoder* movie);
// The sound will not be played: its packets are dropped from now on.
void DiscardMovieSound(cMovieDecoder* movie);
// The next picture into a width x height blue-green-red frame, and its time in milliseconds
// from the start. False at the end of the pictures or on damaged data.
bool DecodeMoviePicture(cMovieDecoder* movie, uint8_t* bgr, int width, int height, int pitch,
                        int64_t& timeMs);
// Up to frames of interleaved stereo sound; the number given, short only at the end.
uint32_t DecodeMovieSound(cMovieDecoder* movie, int16_t* out, uint32_t frames);
// True when the movie libraries can open files at all.
bool MoviesSupported();

// ---------------------------------------------------------------------------------------
// Events delivered by the active backend.

enum class eEventType
{
    None,
    CloseRequest, // the window frame asked to close (title-bar button, Alt+F4)
    Quit,         // the platform's quit message: the window is gone
    FocusGained,
    FocusLost,
    Exposed, // the window needs repainting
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
    MenuItem, // an item of the popup menu was chosen (value = item identifier)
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
    KeyApplication,  // the Applications (context menu) key
    KeyF1 = 0x120,   // F1..F12 are KeyF1 + 0 .. 11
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
    int32_t key = KeyNone; // KeyDown / KeyUp
    uint32_t mods = 0;     // eModifier bits held at the time of the event
    bool repeat = false;   // key auto-repeat
    int32_t button = 0;    // mouse or pad button
    int32_t x = 0, y = 0;  // pointer position in frame pixels (outside 0..799, 0..599 over the bars)
    int32_t wheel = 0;     // wheel steps, positive away from the user
    int32_t axis = 0;      // PadAxis: 0 = x, 1 = y
    int32_t value = 0;     // PadAxis position 0..65535, MenuItem identifier
};

// Full-screen presentation the display offers (bits of cBackend::FullScreenModes).
enum eFullScreenMode : uint32_t
{
    FullScreen16 = 1,      // exclusive mode, 16 bits, masks 0xF800 / 0x07E0 / 0x001F
    FullScreen24 = 2,      // exclusive mode, 24 bits, masks 0xFF0000 / 0x00FF00 / 0x0000FF
    FullScreen32 = 4,      // exclusive mode, 32 bits, same masks
    FullScreenDesktop = 8, // the window covers the desktop and the frame is scaled into it
};

// Where the main window's client area lies on the desktop and its size, in desktop pixels.
struct sWindowRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// One popup menu item. Texts are UTF-8; '&' marks the access key, a tab separates the
// shortcut text shown right-aligned.
struct sMenuItem
{
    int32_t id = 0; // 0 = separator
    std::string text;
    bool checked = false;
    bool greyed = false;
    bool checkable = false;
};

// Joystick 0 as the gamepad poll sees it.
struct sJoystickState
{
    uint32_t x = 32768, y = 32768; // 0..65535, centre 32768
    uint32_t buttons = 0;          // bit i = button i + 1 is down
    int32_t buttonCount = 0;       // buttons the pad has
};

// ---------------------------------------------------------------------------------------
// Modal dialogs described by the engine and shown by the backend's toolkit. Texts are UTF-8;
// positions are pixels of the page (or, for controls on no page, of the dialog's client area).

enum class eDialogControl : int32_t
{
    Group, // a framed box with a title
    Label, // text, left-aligned
    LabelRight,
    Button,
    DefaultButton,
    CheckBox, // value 0 / 1
    Radio,    // value 0 / 1; radios with the same radioGroup exclude each other
    Slider,   // value within minimum..maximum
    DropDown, // value: index of the selected entry, -1 for none
};

struct sDialogControl
{
    int32_t id = 0;
    eDialogControl kind = eDialogControl::Label;
    int32_t page = -1; // index of its tab page; -1 outside the pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::string text;
    int32_t minimum = 0, maximum = 0, value = 0;
    std::vector<std::string> entries;
    int32_t radioGroup = 0;
    bool enabled = true;
};

struct sDialogSpec
{
    std::string title;
    std::string windowClass; // the window system's class name of the dialog
    int32_t clientWidth = 0, clientHeight = 0;
    // The tab control and the names of its pages.
    int32_t tabX = 0, tabY = 0, tabWidth = 0, tabHeight = 0;
    std::vector<std::string> tabs;
    std::vector<sDialogControl> controls;
    // The fonts' family names, tried in order, and the pixel size every control uses.
    std::vector<std::string> fontFamilies;
    int32_t fontPixels = 12;
    uint32_t timerMs = 0; // 0: no timer
};

// The open dialog as the engine changes it.
class cDialogHost
{
  public:
    virtual ~cDialogHost() = default;
    virtual void SetValue(int32_t id, int32_t value) = 0;
    virtual void SetEnabled(int32_t id, bool enabled) = 0;
    virtual void SetText(int32_t id, const std::string& text) = 0;
};

// What the engine does with the dialog's events; the backend runs the dialog until Finished.
class cDialogClient
{
  public:
    virtual ~cDialogClient() = default;
    virtual void OnOpened(cDialogHost& host) = 0;
    // A button was pressed.
    virtual void OnCommand(cDialogHost& host, int32_t id) = 0;
    // A check box, radio button, slider or drop-down list took a new value from the user.
    virtual void OnValueChanged(cDialogHost& host, int32_t id, int32_t value) = 0;
    virtual void OnTimer(cDialogHost& host) = 0;
    // Escape or the keypad's plus went down (not a repeat) while the dialog had the focus, or
    // the window was closed by the window manager.
    virtual void OnCancelKey(cDialogHost& host) = 0;
    virtual bool Finished() const = 0;
};

enum class eDialogRun
{
    Closed,      // ran until the client finished
    Quit,        // the program was asked to quit meanwhile
    Unavailable, // no toolkit to show it with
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

    // Main window for frames of width x height; the title is UTF-8. Its client area is the
    // frame's size, centred on the desktop, unless a placement (client area on the desktop) is
    // given. The window can be resized; frames are scaled into it with their aspect kept.
    virtual bool CreateMainWindow(const char* titleUtf8, int width, int height,
                                  const sWindowRect* placement = nullptr) = 0;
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

    // Pointer position in frame pixels and the left button, sampled now.
    virtual bool SamplePointer(int32_t& x, int32_t& y, bool& leftDown) = 0;
    // Moves the system pointer to a position in frame pixels (wherever the frame is shown and
    // however it is scaled); the next sample sees it there. False without a window.
    virtual bool WarpPointer(int32_t x, int32_t y) = 0;
    // Joystick 0; false when there is none.
    virtual bool ReadJoystick(sJoystickState& state) = 0;

    // Display: the desktop's size and bytes per pixel, the window's placement.
    virtual bool GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel) = 0;
    virtual bool GetWindowRect(sWindowRect& rect) = 0;
    // Which full-screen presentations exist for a frame of width x height (eFullScreenMode bits).
    virtual uint32_t FullScreenModes(int width, int height) = 0;
    // Enters full screen: depth 16, 24 or 32 is the exclusive mode of that depth (frames then go
    // through LockSurface / PresentSurface); 0 covers the desktop and scales PresentFrame.
    // False leaves the window as it was.
    virtual bool EnterFullScreen(int depth) = 0;
    // Leaves full screen; with a rectangle the window returns to it, without one only the
    // display mode is restored (the window is about to go).
    virtual void LeaveFullScreen(const sWindowRect* restore) = 0;
    // The exclusive mode's back surface in the display's pixel format: lock, fill, present.
    virtual bool LockSurface(uint8_t*& pixels, int& pitch) = 0;
    virtual bool PresentSurface() = 0;
    // Total video memory the driver reports; 0 when it reports none.
    virtual uint32_t VideoMemoryBytes() = 0;
    // Waits for the display's vertical blank at each present (on by default).
    virtual void SetVerticalSync(bool on) = 0;
    // How frames are scaled to the window: smooth (the default), or sharp: nearest pixels, in
    // whole steps where the window is large enough.
    virtual void SetSharpScaling(bool on) {}

    // Shows a popup menu at (x, y) in frame pixels and returns after it closes; a chosen item
    // arrives later as a MenuItem event. False when no menu can be shown.
    virtual bool ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y) = 0;

    // Waits until an event is queued (or a short while has passed).
    virtual void WaitEvent() = 0;

    // Tells the user of a fault that keeps the program from running, in a message box of its
    // own (no main window needed). False when there is no display to show it on.
    virtual bool ShowErrorMessage(const char* titleUtf8, const char* textUtf8) = 0;

    // Frame pacing. True when the frame loops rest until the next frame deadline through
    // WaitEventUntil and present only frames that changed (the desktop); false leaves them
    // free-running, an idle loop yielding 1 ms per pump (the headless platform's default,
    // whose virtual clock the tests' timings are written against).
    virtual bool PacedFrames() const { return false; }
    // Sleeps in the operating system until an event is queued or GetTicks reaches deadline
    // (compared wrap-around safe); returns at once when one is queued already.
    virtual void WaitEventUntil(uint32_t deadline)
    {
        const int32_t left = static_cast<int32_t>(deadline - GetTicks());
        if (left > 0) SleepMs(static_cast<uint32_t>(left));
    }
    // The display's refresh rate in Hz; 60 when it is not known.
    virtual int32_t RefreshRate() { return 60; }
    // The video driver and renderer presentation goes through, for reports and benchmarks.
    virtual std::string PresentationInfo() { return "none"; }

    // A modal system message box over the main window with Yes and No buttons; texts are
    // UTF-8. yes receives the answer. False when no box could be shown.
    virtual bool AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes) = 0;

    // Runs a modal dialog owned by the main window, which takes no input meanwhile.
    virtual eDialogRun RunDialog(const sDialogSpec& spec, cDialogClient& client)
    {
        return eDialogRun::Unavailable;
    }
    // The media library's version and its display and sound drivers, "SDL 2.26 (x11, pulseaudio)";
    // empty when there is none.
    virtual std::string MediaLibraryText() { return std::string(); }
    // The system swaps the left and right mouse buttons.
    virtual bool MouseButtonsSwapped() { return false; }
    // Sound output. OpenAudio opens the one output stream (false without a device) and keeps
    // it until CloseAudio; PauseAudio silences it (the window is gone) until it is resumed.
    virtual bool OpenAudio() = 0;
    virtual void PauseAudio(bool paused) = 0;
    virtual void CloseAudio() = 0;
    // The mixer of the open stream; null when none is open. May be called from any thread.
    virtual cMixer* AudioMixer() = 0;
};

// The active backend. The program installs the desktop backend; tests install the
// headless one. Never null once installed.
cBackend& Backend();
void SetBackend(cBackend* backend);

// The desktop backend on SDL2 (owned by the caller).
cBackend* CreateDesktopBackend();

// Convenience wrappers for the most used calls.
inline uint32_t GetTicks()
{
    return Backend().GetTicks();
}
inline void SleepMs(uint32_t ms)
{
    Backend().SleepMs(ms);
}

} // namespace mPlatform
