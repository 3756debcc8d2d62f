#include "platform/headless/Headless.h"

#include <algorithm>
#include <cstring>

namespace mPlatform
{

uint32_t cHeadlessBackend::GetTicks()
{
    uint32_t t = now;
    now += tickStep;
    return t;
}

void cHeadlessBackend::SleepMs(uint32_t ms) { now += ms; }

void cHeadlessBackend::Advance(uint32_t ms) { now += ms; }

bool cHeadlessBackend::CreateMainWindow(const char* titleUtf8, int width, int height)
{
    if (failWindowCreation)
        return false;
    windowOpen = true;
    title = titleUtf8 ? titleUtf8 : "";
    windowWidth = width;
    windowHeight = height;
    return true;
}

void cHeadlessBackend::DestroyMainWindow()
{
    if (!windowOpen)
        return;
    windowOpen = false;
    sEvent quit;
    quit.type = eEventType::Quit;
    queue.push_back(quit);
}

bool cHeadlessBackend::PollEvent(sEvent& ev)
{
    // Timed events whose moment has come join the queue in time order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const sTimedEvent& a, const sTimedEvent& b) { return a.at < b.at; });
    while (!timed.empty() && static_cast<int32_t>(now - timed.front().at) >= 0)
    {
        queue.push_back(timed.front().ev);
        timed.erase(timed.begin());
    }
    if (queue.empty())
        return false;
    ev = queue.front();
    queue.pop_front();
    return true;
}

void cHeadlessBackend::PostCloseRequest()
{
    sEvent close;
    close.type = eEventType::CloseRequest;
    queue.push_back(close);
}

void cHeadlessBackend::Inject(const sEvent& ev) { queue.push_back(ev); }

void cHeadlessBackend::InjectAt(uint32_t atMs, const sEvent& ev) { timed.push_back({atMs, ev}); }

void cHeadlessBackend::PresentFrame(const uint8_t* bgr, int width, int height, int pitch)
{
    ++framesPresented;
    now += frameMs;
    if (bgr && width > 0 && height > 0)
    {
        lastFrameWidth = width;
        lastFrameHeight = height;
        lastFrame.resize(static_cast<size_t>(width) * 3 * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(&lastFrame[static_cast<size_t>(y) * width * 3], bgr + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(width) * 3);
    }
    if (frameLimit != 0 && framesPresented >= frameLimit && !limitReached)
    {
        limitReached = true;
        PostCloseRequest();
    }
}

} // namespace mPlatform
