// Where the frame lies in a window of any size: scaled with its aspect kept, centred, black
// bars on the sides that are too long. Pure arithmetic, shared by the desktop backend and its
// tests.
//
// Three sizes meet here: the frame (800 x 600 pixels), the window as the pointer reports it
// (window coordinates), and the output the renderer draws into (pixels; larger than the
// window on a HiDPI display).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mPlatform
{

struct sLetterbox
{
    // The frame's rectangle in output pixels.
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Smooth: as large as the output allows. Sharp: the largest whole multiple of the frame that
// fits, so every frame pixel becomes the same square of output pixels; an output smaller than
// the frame gets the smooth fit (drawn with nearest pixels by the caller).
inline sLetterbox FitFrame(int32_t outWidth, int32_t outHeight, int32_t frameWidth, int32_t frameHeight,
                           bool sharp)
{
    sLetterbox box;
    if (outWidth <= 0 || outHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return box;
    const int32_t whole = std::min(outWidth / frameWidth, outHeight / frameHeight);
    if (sharp && whole >= 1)
    {
        box.width = frameWidth * whole;
        box.height = frameHeight * whole;
    }
    else if (int64_t(outWidth) * frameHeight <= int64_t(outHeight) * frameWidth)
    {
        // Full width, bars above and below.
        box.width = outWidth;
        box.height = static_cast<int32_t>((int64_t(outWidth) * frameHeight + frameWidth / 2) / frameWidth);
    }
    else
    {
        box.height = outHeight;
        box.width = static_cast<int32_t>((int64_t(outHeight) * frameWidth + frameHeight / 2) / frameHeight);
    }
    box.x = (outWidth - box.width) / 2;
    box.y = (outHeight - box.height) / 2;
    return box;
}

// A point of the window to the frame pixel shown there. Points over the bars map outside
// 0 .. frame size - 1, so that they hit nothing.
inline void WindowToFrame(const sLetterbox& box, int32_t outWidth, int32_t outHeight, int32_t windowWidth,
                          int32_t windowHeight, int32_t frameWidth, int32_t frameHeight, int32_t wx,
                          int32_t wy, int32_t& fx, int32_t& fy)
{
    if (box.width <= 0 || box.height <= 0 || windowWidth <= 0 || windowHeight <= 0)
    {
        fx = wx;
        fy = wy;
        return;
    }
    // The centre of the window pixel, in output pixels, then in frame pixels.
    const double ox = (wx + 0.5) * outWidth / windowWidth;
    const double oy = (wy + 0.5) * outHeight / windowHeight;
    fx = static_cast<int32_t>(std::floor((ox - box.x) * frameWidth / box.width));
    fy = static_cast<int32_t>(std::floor((oy - box.y) * frameHeight / box.height));
}

// The window point that shows the middle of a frame pixel (where a menu opened at it goes);
// WindowToFrame takes it back to that pixel wherever the scale is 1 or more.
inline void FrameToWindow(const sLetterbox& box, int32_t outWidth, int32_t outHeight, int32_t windowWidth,
                          int32_t windowHeight, int32_t frameWidth, int32_t frameHeight, int32_t fx,
                          int32_t fy, int32_t& wx, int32_t& wy)
{
    if (box.width <= 0 || box.height <= 0 || outWidth <= 0 || outHeight <= 0)
    {
        wx = fx;
        wy = fy;
        return;
    }
    const double ox = box.x + (fx + 0.5) * box.width / frameWidth;
    const double oy = box.y + (fy + 0.5) * box.height / frameHeight;
    wx = static_cast<int32_t>(std::floor(ox * windowWidth / outWidth));
    wy = static_cast<int32_t>(std::floor(oy * windowHeight / outHeight));
}

} // namespace mPlatform
