// The stage on the headless platform: a temporary data folder with pictures written as
// loose PNG files, the three canvases, default settings, and a backend that lets a test
// look at every presented frame.
#pragma once

#include "program/App.h"
#include "res/Log.h"
#include "gfx/Frame.h"
#include "gfx/PngTestFiles.h"
#include "platform/headless/Headless.h"
#include "res/Archive.h"
#include "res/File.h"
#include "res/Config.h"
#include "res/SaveFolder.h"
#include "stage/Stage.h"
#include "support/GameFolder.h"
#include "support/ProbeBackend.h"
#include "text/MsgWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

class cStageFixture : public cGameFolderTest
{
  protected:
    void SetUp() override
    {
        cGameFolderTest::SetUp();
        mPlatform::SetBackend(&backend);
        backend.SetClock(1000);
        // Frames are presented only to an open window.
        ASSERT_TRUE(backend.CreateMainWindow("stage", kScreenWidth, kScreenHeight));
        ASSERT_TRUE(InitStage());
    }
    void TearDown() override
    {
        backend.probe = nullptr;
        mPlatform::SetBackend(nullptr);
        cGameFolderTest::TearDown();
    }

    // An opaque picture of one colour (red, green, blue), as "data/img/<fileName>".
    void WriteSolidFile(const std::string& fileName, uint32_t width, uint32_t height, uint8_t r, uint8_t g,
                        uint8_t b)
    {
        mPngTest::sPngPlan plan;
        plan.width = width;
        plan.height = height;
        plan.colourType = 2;
        for (uint32_t i = 0; i < width * height; ++i)
            plan.samples.insert(plan.samples.end(), {r, g, b});
        temp.Write("data/img/" + fileName, mPngTest::Build(plan));
    }
    // A picture of width x height whose pixel (x, y) is rgba(x, y), as "data/img/<fileName>".
    void WriteRgbaFile(const std::string& fileName, uint32_t width, uint32_t height,
                       const std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)>& rgba)
    {
        mPngTest::sPngPlan plan;
        plan.width = width;
        plan.height = height;
        plan.colourType = 6;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const std::array<uint8_t, 4> p = rgba(x, y);
                plan.samples.insert(plan.samples.end(), p.begin(), p.end());
            }
        temp.Write("data/img/" + fileName, mPngTest::Build(plan));
    }
    // The same as "data/img/<name>.png".
    void WriteSolid(const std::string& name, uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b)
    {
        WriteSolidFile(name + ".png", width, height, r, g, b);
    }

    // A grey picture whose level at (x, y) is level(x, y), as "data/img/<name>.png".
    void WriteGrey(const std::string& name, uint32_t width, uint32_t height,
                   const std::function<uint8_t(uint32_t, uint32_t)>& level)
    {
        mPngTest::sPngPlan plan;
        plan.width = width;
        plan.height = height;
        plan.colourType = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                plan.samples.push_back(level(x, y));
        temp.Write("data/img/" + name + ".png", mPngTest::Build(plan));
    }

    // Pixel (x, y) of a frame as red, green, blue.
    static std::array<uint8_t, 3> PixelOf(const uint8_t* frame, int x, int y)
    {
        const uint8_t* p = frame + (size_t(y) * kScreenWidth + size_t(x)) * 3;
        return {p[2], p[1], p[0]};
    }
    static std::array<uint8_t, 3> StagePixel(int x, int y)
    {
        return PixelOf(gStageCanvas.header.pixels, x, y);
    }
    static std::array<uint8_t, 3> ScreenPixel(int x, int y)
    {
        return PixelOf(gScreenCanvas.header.pixels, x, y);
    }

    // Fills a canvas with one colour (red, green, blue).
    static void Fill(cCanvas& canvas, uint8_t r, uint8_t g, uint8_t b)
    {
        const uint8_t colour[3] = {r, g, b};
        FillFrame(canvas, colour);
    }

    cProbeBackend backend;
};

using RGB = std::array<uint8_t, 3>;
