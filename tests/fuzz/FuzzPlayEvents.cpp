// The headless play events file: any bytes as its text. A refusal is one line that names the
// line of the file; events that were taken are in time order, within the frame, and become the
// play backend's timed input.
#include "FuzzSupport.h"

#include "program/HeadlessPlay.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = mFuzz::Bytes(data, size);
    std::vector<sPlayEvent> events;
    std::string error;
    if (!ParsePlayEvents(text, events, error))
    {
        if (error.compare(0, 5, "line ") != 0 || error.find('\n') != std::string::npos ||
            error.find('\r') != std::string::npos || error.find('\0') != std::string::npos)
            std::abort();
        return 0;
    }
    for (size_t i = 0; i < events.size(); ++i)
    {
        const sPlayEvent& ev = events[i];
        if (i > 0 && events[i - 1].at > ev.at) std::abort();
        if (ev.hasPoint && (ev.x < 0 || ev.x > 799 || ev.y < 0 || ev.y > 599)) std::abort();
        if (ev.sourceLine < 1) std::abort();
    }
    cPlayBackend backend(events, "");
    return 0;
}
