#include "text/MsgWindow.h"

namespace
{

struct sTextWindow
{
    uint8_t mode = kWindowAdv;
    uint8_t pageStartMode = kWindowAdv;
    int32_t style = 1;
    int clearCount = 0;
    std::vector<std::string> recorded;
    void (*observer)(const char* line) = nullptr;
};

sTextWindow gTextWindow;

} // namespace

bool ShowTextLine(const char* line)
{
    gTextWindow.recorded.emplace_back(line ? line : "");
    if (gTextWindow.observer)
        gTextWindow.observer(line ? line : "");
    // The two-line modes step on by themselves, one step per line.
    switch (gTextWindow.mode)
    {
    case kWindowDual: gTextWindow.mode = kWindowDualSecond; break;
    case kWindowMulti: gTextWindow.mode = kWindowMultiSecond; break;
    case kWindowDualSecond:
    case kWindowMultiSecond: gTextWindow.mode = kWindowAdv; break;
    default: break;
    }
    return true;
}

void ClearText() { ++gTextWindow.clearCount; }

void SetWindowMode(uint8_t mode)
{
    gTextWindow.pageStartMode = mode;
    gTextWindow.mode = mode;
}

uint8_t GetWindowMode() { return gTextWindow.mode; }

bool IsPageStart()
{
    const uint8_t m = gTextWindow.mode;
    return m != kWindowNovel && m != kWindowNovel2 && m != kWindowDualSecond && m != kWindowMultiSecond;
}

uint8_t GetPageStartMode() { return gTextWindow.pageStartMode; }
void SetPageStartMode(uint8_t mode) { gTextWindow.pageStartMode = mode; }

void TimedWait(int32_t ms) {}

void SetWindowStyle(int32_t style) { gTextWindow.style = (style >= 1 && style <= 3) ? style : 1; }

const std::vector<std::string>& RecordedTextLines() { return gTextWindow.recorded; }
void ClearRecordedTextLines() { gTextWindow.recorded.clear(); }
void SetTextLineObserver(void (*observer)(const char* line)) { gTextWindow.observer = observer; }
int ClearTextCount() { return gTextWindow.clearCount; }

void ResetTextWindow() { gTextWindow = sTextWindow{}; }
