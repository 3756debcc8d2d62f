// A headless window with default settings for the input, window and popup menu tests.
#pragma once

#include "program/App.h"
#include "app/Input.h"
#include "res/Log.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/headless/Headless.h"
#include "res/Config.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

// Gives each test a headless backend with an open main window and turns short calls into platform
// events. Injected events only queue in the backend; they reach gInput when a test pumps. A test
// therefore injects, pumps, then compares the pending action.
class cInputFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Set first, so that whatever window creation logs lands in the test's own directory.
        SetLogPath((temp / "debug.txt").c_str());
        mPlatform::SetBackend(&backend);
        ASSERT_TRUE(CreateMainWindow());
    }

    void TearDown() override
    {
        ResetDisplayState();
        // The backend dies with the fixture, so the global pointer must let go of it here.
        mPlatform::SetBackend(nullptr);
        SetLogPath("debug.txt");
    }

    void Key(int32_t key, uint32_t mods = 0)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::KeyDown;
        ev.key = key;
        ev.mods = mods;
        backend.Inject(ev);
        ev.type = mPlatform::eEventType::KeyUp;
        backend.Inject(ev);
    }
    static mPlatform::sEvent Mouse(mPlatform::eEventType type, int32_t button)
    {
        mPlatform::sEvent ev;
        ev.type = type;
        ev.button = button;
        // Fixed point that the pointer test expects to see in its hooks.
        ev.x = 100;
        ev.y = 200;
        return ev;
    }
    void Click(int32_t button = mPlatform::MouseLeft)
    {
        backend.Inject(Mouse(mPlatform::eEventType::MouseDown, button));
        backend.Inject(Mouse(mPlatform::eEventType::MouseUp, button));
    }
    void Wheel(int32_t steps)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MouseWheel;
        ev.wheel = steps;
        backend.Inject(ev);
    }
    void Event(mPlatform::eEventType type)
    {
        mPlatform::sEvent ev;
        ev.type = type;
        backend.Inject(ev);
    }

    // One pump and the action it leaves pending.
    int Pump(eAccelSet set = AccelReading)
    {
        // false keeps an idle pump from waiting, so the clock stands still.
        PumpMessages(set, false);
        return gInput.action;
    }

    cTempDir temp;
    mPlatform::cHeadlessBackend backend;
};
