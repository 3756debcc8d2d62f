// The text window on the headless platform: a temporary data folder, the stage canvases,
// default settings, the window brought up, and a backend that shows a test every frame.
#pragma once

#include "program/App.h"
#include "app/Input.h"
#include "res/Log.h"
#include "gfx/PngTestFiles.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/Config.h"
#include "stage/Stage.h"
#include "stage/StageFixture.h"
#include "text/MsgWindow.h"
#include "text/TextSurfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

class cTextWindowFixture : public cStageFixture
{
  protected:
    void SetUp() override
    {
        cStageFixture::SetUp();
        ASSERT_TRUE(InitTextWindow());
    }

    // A left click (press and release) delivered at the first pump at or after atMs.
    void ClickAt(uint32_t atMs)
    {
        mPlatform::sEvent down;
        down.type = mPlatform::eEventType::MouseDown;
        down.button = mPlatform::MouseLeft;
        backend.InjectAt(atMs, down);
        mPlatform::sEvent up = down;
        up.type = mPlatform::eEventType::MouseUp;
        backend.InjectAt(atMs, up);
    }
    // The pointer moves to (x, y) at atMs; the left button goes down downAfter ms later and
    // up upAfter ms after the move.
    void ClickPointAt(uint32_t atMs, int32_t x, int32_t y, uint32_t downAfter, uint32_t upAfter)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MouseMove;
        ev.x = x;
        ev.y = y;
        backend.InjectAt(atMs, ev);
        ev.type = mPlatform::eEventType::MouseDown;
        ev.button = mPlatform::MouseLeft;
        backend.InjectAt(atMs + downAfter, ev);
        ev.type = mPlatform::eEventType::MouseUp;
        backend.InjectAt(atMs + upAfter, ev);
    }
    void KeyAt(uint32_t atMs, int32_t key, uint32_t mods = 0)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::KeyDown;
        ev.key = key;
        ev.mods = mods;
        backend.InjectAt(atMs, ev);
        ev.type = mPlatform::eEventType::KeyUp;
        backend.InjectAt(atMs, ev);
    }

    // An opaque picture of one colour as "data/img/<fileName>" (the extension included).
    void WriteSolid(const std::string& fileName, uint32_t width, uint32_t height, uint8_t r, uint8_t g,
                    uint8_t b)
    {
        WriteSolidFile(fileName, width, height, r, g, b);
    }

    uint32_t Now() { return backend.GetTicks(); }

    // The last presented frame's pixel as red, green, blue.
    std::array<uint8_t, 3> FramePixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = backend.lastFrame.data() + (size_t(y) * kScreenWidth + x) * 3;
        return {p[2], p[1], p[0]};
    }
};
