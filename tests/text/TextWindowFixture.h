// The text window on the headless platform: a temporary data folder, the stage canvases,
// default settings, the window brought up, and a backend that shows a test every frame.
#pragma once

#include "app/App.h"
#include "app/Input.h"
#include "res/Log.h"
#include "gfx/PngTestFiles.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/Config.h"
#include "stage/Stage.h"
#include "support/GameFolder.h"
#include "text/MsgWindow.h"
#include "text/TextSurfaces.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

class cFrameProbeBackend : public mPlatform::cHeadlessBackend
{
  public:
    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override
    {
        if (probe) probe(GetTicks());
        cHeadlessBackend::PresentFrame(bgr, width, height, pitch);
    }
    std::function<void(uint32_t now)> probe;
};

class cTextWindowFixture : public cGameFolderTest
{
  protected:
    void SetUp() override
    {
        cGameFolderTest::SetUp();
        mPlatform::SetBackend(&backend);
        backend.SetClock(1000);
        ASSERT_TRUE(backend.CreateMainWindow("text", kScreenWidth, kScreenHeight));
        ResetInputState();
        DefaultConfig();
        ResetTextWindow();
        ASSERT_TRUE(InitStage());
        ASSERT_TRUE(InitTextWindow());
    }
    void TearDown() override
    {
        backend.probe = nullptr;
        ResetTextWindow();
        ResetAppState();
        ShutdownStage();
        ResetInputState();
        DefaultConfig();
        mPlatform::SetBackend(nullptr);
        cGameFolderTest::TearDown();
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

    // An opaque picture of one colour as "data/img/<name>".
    void WriteSolid(const std::string& name, uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b)
    {
        mPngTest::sPngPlan plan;
        plan.width = width;
        plan.height = height;
        plan.colourType = 2;
        for (uint32_t i = 0; i < width * height; ++i)
            plan.samples.insert(plan.samples.end(), {r, g, b});
        temp.Write("data/img/" + name, mPngTest::Build(plan));
    }

    uint32_t Now() { return backend.GetTicks(); }

    // The last presented frame's pixel as red, green, blue.
    std::array<uint8_t, 3> FramePixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = backend.lastFrame.data() + (size_t(y) * kScreenWidth + x) * 3;
        return {p[2], p[1], p[0]};
    }

    cFrameProbeBackend backend;
};
