// Text lines in every window mode: the first byte picks the mode (and whether the reader
// skips or waits for the automatic advance), the rest is the line, typed into the real
// message window and page with real glyphs.
#include "FuzzSupport.h"

#include "app/Input.h"
#include "res/Config.h"
#include "stage/Stage.h"
#include "text/Backlog.h"
#include "text/MsgWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        // The window pictures and fonts are made once; every run starts from an empty window.
        mFuzz::FreshGame();
        InitStage();
        InitTextWindow();
        // Frames are neither kept by the backend nor recomposed while nothing changes.
        mFuzz::Backend().captureFrames = false;
        ready = true;
    }
    if (size < 1) return 0;
    mPlatform::cHeadlessBackend& backend = mFuzz::Backend();
    if (!backend.HasMainWindow()) backend.CreateMainWindow("fuzz", 800, 600);
    gInput.quit = false;
    ClearInput();

    const uint8_t mode = data[0] & 7;
    gInput.readMode = (data[0] & 0x28) == 0x28 ? ReadAuto : ReadSkip;
    gConfig.autoSpeed = 10; // the advance comes as soon as any time has passed
    gConfig.textSpeed = 10;
    gConfig.noAnimation = 1;
    // Frames of a second each: the line is out in one, the advance in the next.
    backend.frameMs = 1000;
    backend.frameLimit = backend.framesPresented + 20;
    SetWindowMode(mode);
    ShowTextLine(mFuzz::Text(data + 1, size - 1).c_str());

    // Everything the run left goes, so the next run meets the same window and nothing it
    // made is held over (which would also make every run look like a leak to libFuzzer).
    ClearText();
    SetWindowMode(kWindowAdv);
    ClearRecordedTextLines();
    mLogBox::Clear();
    mPlatform::RemoveFile("/fuzz/debug.txt");
    SetLogPath("/fuzz/debug.txt");
    return 0;
}
