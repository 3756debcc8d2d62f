/*
 * Simulates a window, its input, its display and its sound output in plain member variables, with
 * time held in the counter now. SleepMs, Advance, the waits and the presenting methods move that
 * counter and then call PullAudio, which mixes as much sound as the elapsed time calls for. Events
 * reach the program through PollEvent: injected and internally raised ones wait in queue, while
 * those with a time wait in timed until the counter reaches it. Window and full-screen calls only
 * change the recorded state, which decides whether later calls such as LockSurface or
 * SamplePointer succeed.
 */
#include "platform/headless/Headless.h"

#include "platform/System.h"

#include <algorithm>
#include <cstring>

namespace mPlatform
{

uint32_t cHeadlessBackend::GetTicks()
{
    // fetch_add returns the value before the step: with now at 100 and a tickStep of 5, two calls
    // give 100 and 105. No sound is mixed here; the next PullAudio covers the added time.
    return now.fetch_add(tickStep);
}

void cHeadlessBackend::SleepMs(uint32_t ms)
{
    now += ms;
    PullAudio();
}

void cHeadlessBackend::Advance(uint32_t ms)
{
    now += ms;
    PullAudio();
}

bool cHeadlessBackend::OpenAudio()
{
    if (!audioAvailable) return false;
    if (!mixer) mixer = std::make_unique<cMixer>();
    // Starting from the present time keeps the time before the opening out of the mix. A mixer
    // that already exists is kept.
    audioClock = now;
    audioPaused = false;
    return true;
}

void cHeadlessBackend::CloseAudio()
{
    mixer.reset();
}

// Mixes the output from the last pull up to the clock's present time, 10 ms at a time.
void cHeadlessBackend::PullAudio()
{
    const uint32_t t = now;
    // The signed difference survives the counter's wrap: from 0xFFFFFFF0 to 0x10 it is 32. A clock
    // that went back gives a negative value, and nothing is mixed.
    const int32_t delta = static_cast<int32_t>(t - audioClock);
    audioClock = t;
    if (!mixer || delta <= 0) return;
    audioMs += static_cast<uint32_t>(delta);
    // The frames due are computed from the total time, so fractions are not lost call by call. At
    // a rate of 44100, ten separate steps of 1 ms would each round 44.1 down to 44 and give 440
    // frames; the total gives 441.
    const uint64_t due = audioMs * kOutputRate / 1000;
    int16_t chunk[2 * 441];
    while (framesMixed < due)
    {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(due - framesMixed, 441));
        // A paused output still yields silent frames, so framesMixed and the captured sound keep
        // pace with the clock.
        if (audioPaused)
            std::memset(chunk, 0, sizeof(chunk));
        else
            mixer->Mix(chunk, n);
        if (captureAudio) capturedAudio.insert(capturedAudio.end(), chunk, chunk + 2 * n);
        framesMixed += n;
    }
}

bool cHeadlessBackend::CreateMainWindow(const char* titleUtf8, int width, int height,
                                        const sWindowRect* placement)
{
    if (failWindowCreation) return false;
    windowOpen = true;
    title = titleUtf8 ? titleUtf8 : "";
    windowWidth = width;
    windowHeight = height;
    windowRect.width = width;
    windowRect.height = height;
    // Centres the window: 800 x 600 on a 1280 x 1024 desktop lands at (240, 212). A window larger
    // than the desktop starts at 0 instead of a negative position.
    windowRect.x = std::max(0, (desktopWidth - width) / 2);
    windowRect.y = std::max(0, (desktopHeight - height) / 2);
    // A placement is kept only while the desktop shows all of it.
    if (placement && placement->width > 0 && placement->height > 0 && placement->x >= 0 &&
        placement->y >= 0 && placement->x + placement->width <= desktopWidth &&
        placement->y + placement->height <= desktopHeight)
        windowRect = *placement;
    fullScreenDepth = -1;
    return true;
}

void cHeadlessBackend::DestroyMainWindow()
{
    // A second call returns here, so closing one window queues a single Quit.
    if (!windowOpen) return;
    windowOpen = false;
    fullScreenDepth = -1;
    displayModeChanged = false;
    sEvent quit;
    quit.type = eEventType::Quit;
    queue.push_back(quit);
}

bool cHeadlessBackend::PollEvent(sEvent& ev)
{
    // A quit signal asks the window to close; with no window left it is the quit message.
    if (TakeQuitSignal())
    {
        // The signal is answered ahead of the queue, whose events stay for later calls.
        ev = sEvent{};
        ev.type = windowOpen ? eEventType::CloseRequest : eEventType::Quit;
        return true;
    }
    // Timed events whose moment has come join the queue in time order (InjectAt keeps them
    // sorted).
    while (!timed.empty() && static_cast<int32_t>(now - timed.front().at) >= 0)
    {
        queue.push_back(timed.front().ev);
        timed.erase(timed.begin());
    }
    if (queue.empty()) return false;
    ev = queue.front();
    queue.pop_front();
    // The pointer state changes when an event is delivered, not when it is injected, so
    // SamplePointer agrees with what the program has already taken from the queue.
    if (ev.type == eEventType::MouseMove || ev.type == eEventType::MouseDown ||
        ev.type == eEventType::MouseUp)
    {
        pointerX = ev.x;
        pointerY = ev.y;
        if (ev.button == MouseLeft && ev.type != eEventType::MouseMove)
            leftDown = ev.type == eEventType::MouseDown;
    }
    return true;
}

void cHeadlessBackend::WaitEvent()
{
    // The step is the time to the nearest timed event, at most 10 ms: an event 4 ms ahead gives 4.
    // One already due makes it 0, and no later event can raise it again.
    uint32_t step = 10;
    for (const sTimedEvent& t : timed)
    {
        int32_t until = static_cast<int32_t>(t.at - now);
        if (until > 0 && static_cast<uint32_t>(until) < step)
            step = static_cast<uint32_t>(until);
        else if (until <= 0)
            step = 0;
    }
    now += step;
    PullAudio();
}

void cHeadlessBackend::WaitEventUntil(uint32_t deadline)
{
    if (!queue.empty()) return;
    uint32_t until = deadline;
    uint32_t at = 0;
    // The earlier of the two moments wins: at 100, with a deadline of 116 and an event at 108, the
    // clock goes to 108. PollEvent then delivers that event.
    if (NextTimedEvent(at) && static_cast<int32_t>(at - until) < 0) until = at;
    // A moment already reached needs no waiting, so neither the clock nor eventWaits changes.
    if (static_cast<int32_t>(until - now) <= 0) return;
    ++eventWaits;
    now = until;
    PullAudio();
}

bool cHeadlessBackend::NextTimedEvent(uint32_t& at) const
{
    bool any = false;
    for (const sTimedEvent& t : timed)
    {
        // On the first turn at still holds the caller's value, so any makes the first event's time
        // replace it without a comparison.
        if (!any || static_cast<int32_t>(t.at - at) < 0) at = t.at;
        any = true;
    }
    return any;
}

bool cHeadlessBackend::SamplePointer(int32_t& x, int32_t& y, bool& down)
{
    if (!windowOpen) return false;
    x = pointerX;
    y = pointerY;
    down = leftDown;
    return true;
}

bool cHeadlessBackend::WarpPointer(int32_t x, int32_t y)
{
    if (!windowOpen) return false;
    // Only the recorded position moves; no MouseMove event is queued for it.
    pointerX = x;
    pointerY = y;
    ++warps;
    return true;
}

bool cHeadlessBackend::AskYesNo(const char* textUtf8, const char* titleUtf8, bool& yes)
{
    if (!windowOpen || !yesNoAvailable) return false;
    ++yesNoShown;
    lastYesNoText = textUtf8 ? textUtf8 : "";
    lastYesNoTitle = titleUtf8 ? titleUtf8 : "";
    yes = false;
    if (!yesNoAnswers.empty())
    {
        yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
    }
    return true;
}

bool cHeadlessBackend::ReadJoystick(sJoystickState& state)
{
    if (!joystickPresent) return false;
    state = joystick;
    return true;
}

bool cHeadlessBackend::GetDesktopMode(int32_t& width, int32_t& height, int32_t& bytesPerPixel)
{
    width = desktopWidth;
    height = desktopHeight;
    bytesPerPixel = desktopBytesPerPixel;
    return true;
}

bool cHeadlessBackend::GetWindowRect(sWindowRect& rect)
{
    if (!windowOpen) return false;
    rect = windowRect;
    return true;
}

bool cHeadlessBackend::EnterFullScreen(int depth)
{
    if (!windowOpen || failFullScreen) return false;
    uint32_t need = depth == 16   ? FullScreen16
                    : depth == 24 ? FullScreen24
                    : depth == 32 ? FullScreen32
                                  : FullScreenDesktop;
    // A depth such as 8 has fallen through to FullScreenDesktop above, so it must be turned down
    // here before the mode test could accept it.
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32) return false;
    if (!(fullScreenModes & need)) return false;
    fullScreenDepth = depth;
    if (depth != 0)
    {
        displayModeChanged = true;
        // Rows are packed: 800 pixels at depth 24 take 2400 bytes. The surface starts out all zero
        // on each entry.
        surfacePitch = windowWidth * (depth / 8);
        surface.assign(static_cast<size_t>(surfacePitch) * windowHeight, 0);
        windowRect = {0, 0, windowWidth, windowHeight};
    }
    else
        windowRect = {0, 0, desktopWidth, desktopHeight};
    return true;
}

void cHeadlessBackend::LeaveFullScreen(const sWindowRect* restore)
{
    // The surface's memory stays, but the depth of -1 makes LockSurface and PresentSurface refuse
    // from now on.
    fullScreenDepth = -1;
    displayModeChanged = false;
    if (restore) windowRect = *restore;
}

bool cHeadlessBackend::LockSurface(uint8_t*& pixels, int& pitch)
{
    // Both -1 (windowed) and 0 (covering the desktop) are refused, since only an exclusive depth
    // has a surface to lock.
    if (fullScreenDepth <= 0 || surface.empty()) return false;
    pixels = surface.data();
    pitch = surfacePitch;
    return true;
}

bool cHeadlessBackend::PresentSurface()
{
    if (fullScreenDepth <= 0) return false;
    ++surfacesPresented;
    ++framesPresented;
    if (!pacedFrames) now += frameMs;
    PullAudio();
    CheckFrameLimit();
    return true;
}

bool cHeadlessBackend::ShowPopupMenu(const std::vector<sMenuItem>& items, int32_t x, int32_t y)
{
    if (!windowOpen || !popupAvailable) return false;
    ++popupShown;
    lastPopupItems = items;
    lastPopupX = x;
    lastPopupY = y;
    // Closing without a choice still counts as a shown menu, so the result is true and no event is
    // queued.
    if (popupChoice == 0) return true;
    for (const sMenuItem& item : items)
    {
        if (item.id == popupChoice && !item.greyed)
        {
            sEvent chosen;
            chosen.type = eEventType::MenuItem;
            chosen.value = popupChoice;
            queue.push_back(chosen);
            break;
        }
    }
    return true;
}

void cHeadlessBackend::PostCloseRequest()
{
    sEvent close;
    close.type = eEventType::CloseRequest;
    queue.push_back(close);
}

void cHeadlessBackend::Inject(const sEvent& ev)
{
    queue.push_back(ev);
}

void cHeadlessBackend::InjectAt(uint32_t atMs, const sEvent& ev)
{
    // After every event of the same moment or earlier: the order a stable sort by time gives.
    const auto at = std::upper_bound(timed.begin(), timed.end(), atMs,
                                     [](uint32_t t, const sTimedEvent& e) { return t < e.at; });
    // With events at 10, 20 and 20, a new one at 20 goes last and one at 15 goes second. PollEvent
    // relies on this order, as it looks only at the front.
    timed.insert(at, {atMs, ev});
}

void cHeadlessBackend::PresentFrame(const uint8_t* bgr, int width, int height, int pitch)
{
    ++framesPresented;
    if (!pacedFrames) now += frameMs;
    PullAudio();
    if (captureFrames && bgr && width > 0 && height > 0)
    {
        lastFrameWidth = width;
        lastFrameHeight = height;
        lastFrame.resize(static_cast<size_t>(width) * 3 * height);
        // Rows without padding are copied in one go. Otherwise each row is copied alone, leaving
        // out the bytes beyond width * 3, so lastFrame is packed either way.
        if (pitch == width * 3)
            std::memcpy(lastFrame.data(), bgr, lastFrame.size());
        else
            for (int y = 0; y < height; ++y)
                std::memcpy(&lastFrame[static_cast<size_t>(y) * width * 3],
                            bgr + static_cast<size_t>(y) * pitch, static_cast<size_t>(width) * 3);
    }
    CheckFrameLimit();
}

void cHeadlessBackend::CheckFrameLimit()
{
    // limitReached lets the close request go out once, although frames may still be presented
    // while the program shuts down. Frames from PresentFrame and PresentSurface count together.
    if (frameLimit != 0 && framesPresented >= frameLimit && !limitReached)
    {
        limitReached = true;
        PostCloseRequest();
    }
}

} // namespace mPlatform
