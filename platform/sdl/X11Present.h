// Frames into an X window without waiting for the X server: two shared-memory images (MIT-SHM)
// on a connection of our own take turns, each put asks for a completion event, and the next frame
// is converted while the server still copies the last one. A buffer is written only once the
// server has said it is done reading it, so no frame is torn or lost, and puts on the one
// connection are shown in the order they were sent.
#pragma once

#include "platform/video/ChangedRows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mPlatform
{

class cX11Present
{
  public:
    // For an X window of the display of that name, whose frames are width x height: null where
    // the server has no MIT-SHM (or cannot attach our memory: another machine), or the window's
    // pixels are not 32-bit 0x00RRGGBB words.
    static std::unique_ptr<cX11Present> Open(const char* displayName, unsigned long window, int width,
                                             int height);
    ~cX11Present();
    cX11Present(const cX11Present&) = delete;
    cX11Present& operator=(const cX11Present&) = delete;

    // Puts the frame (blue, green, red bytes) into the window at its top left corner. Only the
    // pixels that differ from what the window shows go out, unless whole (the window does not show
    // the last frame: new, exposed, shown another way since); sent receives the rectangles sent.
    void Present(const uint8_t* bgr, int pitch, bool whole, std::vector<sChangedRect>& sent);
    // Puts the last frame again, whole.
    void ShowAgain();
    // Waits until the server has read every buffer: what it still copies lands before anything
    // drawn into the window another way afterwards.
    void Finish();

  private:
    struct sState;
    explicit cX11Present(std::unique_ptr<sState> state);
    std::unique_ptr<sState> s;
};

} // namespace mPlatform
