// Spot tables, choices and the map on the headless platform: the text window fixture with the
// spot tables hooked into the input, the choice graphics set up, and pictures written as
// loose PNG files with the colours and holes a test asks for.
#pragma once

#include "gfx/Frame.h"
#include "spots/Map.h"
#include "spots/SpotTable.h"
#include "text/Choice.h"
#include "text/TextWindowFixture.h"

#include <functional>
#include <string>

class cSpotsFixture : public cTextWindowFixture
{
  protected:
    void SetUp() override
    {
        cTextWindowFixture::SetUp();
        ResetSpotTables();
        ResetChoices();
        InstallSpotHooks();
        InitChoiceGraphics();
        // A wait that nobody ends must not hang the suite.
        backend.frameLimit = 20000;
    }
    void TearDown() override
    {
        ResetChoices();
        ResetSpotTables();
        cTextWindowFixture::TearDown();
    }

    // A picture of width x height whose pixel (x, y) is rgba(x, y), as "data/img/<name>".
    void WriteRgba(const std::string& name, uint32_t width, uint32_t height,
                   const std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)>& rgba)
    {
        WriteRgbaFile(name, width, height, rgba);
    }

    // A button of frames stacked vertically, frame f filled with colours[f], opaque.
    void WriteFrames(const std::string& name, uint32_t width, uint32_t frameHeight,
                     const std::vector<std::array<uint8_t, 3>>& colours)
    {
        WriteRgba(name, width, frameHeight * uint32_t(colours.size()),
                  [&](uint32_t, uint32_t y)
                  {
                      const auto& c = colours[y / frameHeight];
                      return std::array<uint8_t, 4>{c[0], c[1], c[2], 255};
                  });
    }

    // The pointer as the next pump samples it, and as the tables see it now.
    void PointAt(int32_t x, int32_t y)
    {
        backend.pointerX = x;
        backend.pointerY = y;
        gInput.pointerX = x;
        gInput.pointerY = y;
    }

    // A pointer move at atMs and a click at the same place a little later.
    void ClickAtPoint(uint32_t atMs, int32_t x, int32_t y) { ClickPointAt(atMs, x, y, 40, 40); }

    // The screen canvas's pixel as red, green, blue.
    static std::array<uint8_t, 3> CanvasPixel(int32_t x, int32_t y)
    {
        const uint8_t* p = gScreenCanvas.header.pixels + (size_t(y) * kScreenWidth + x) * 3;
        return {p[2], p[1], p[0]};
    }
};
