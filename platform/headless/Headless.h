// The headless test platform: a virtual clock, injected input and captured frames.
// Tests install it with mPlatform::SetBackend and drive the real engine through it.
#pragma once

#include "platform/Platform.h"

#include <deque>
#include <vector>

namespace mPlatform
{

class cHeadlessBackend : public cBackend
{
  public:
    // Virtual clock: time passes only through SleepMs, PresentFrame (one frame period)
    // and Advance; GetTicks itself advances by tickStep so busy loops still make progress.
    uint32_t GetTicks() override;
    void SleepMs(uint32_t ms) override;
    void Advance(uint32_t ms);
    void SetClock(uint32_t ms) { now = ms; }
    uint32_t frameMs = 16;
    uint32_t tickStep = 0;

    bool CreateMainWindow(const char* titleUtf8, int width, int height) override;
    void DestroyMainWindow() override;
    bool HasMainWindow() const override { return windowOpen; }
    bool IsActive() const override { return active; }
    void SetWindowTitle(const char* titleUtf8) override { title = titleUtf8 ? titleUtf8 : ""; }

    bool PollEvent(sEvent& ev) override;
    void PostCloseRequest() override;
    // Queues an event for the next PollEvent, or for the first PollEvent at or after a time.
    void Inject(const sEvent& ev);
    void InjectAt(uint32_t atMs, const sEvent& ev);

    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override;
    uint32_t ModifierState() override { return modifiers; }

    // After this many presented frames a close request is delivered, so a test whose
    // scenario never ends stops instead of hanging. 0 = no limit.
    uint64_t frameLimit = 0;

    // Observations.
    bool windowOpen = false;
    bool active = true;
    bool failWindowCreation = false;
    std::string title;
    int windowWidth = 0, windowHeight = 0;
    uint64_t framesPresented = 0;
    std::vector<uint8_t> lastFrame; // width * 3 * height bytes, packed rows
    int lastFrameWidth = 0, lastFrameHeight = 0;
    uint32_t modifiers = 0;

  private:
    struct sTimedEvent
    {
        uint32_t at;
        sEvent ev;
    };
    uint32_t now = 0;
    std::deque<sEvent> queue;
    std::vector<sTimedEvent> timed;
    bool limitReached = false;
};

} // namespace mPlatform
