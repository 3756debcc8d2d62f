// The system screens on the headless platform: the text window and the stage brought up, the
// spot tables installed, a game written into the temporary data folder, and lines observed
// as the interpreter shows them.
#pragma once

#include "app/Input.h"
#include "screens/SaveSlots.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "spots/SpotTable.h"
#include "text/Backlog.h"
#include "text/TextWindowFixture.h"

#include <functional>
#include <string>
#include <vector>

// What a test does when a text line is shown (a save, a load).
inline std::function<void(const std::string&)> gOnScreensLine;

class cScreensFixture : public cTextWindowFixture
{
  protected:
    void SetUp() override
    {
        cTextWindowFixture::SetUp();
        InstallSpotHooks();
        // A scenario that waits for nobody must not hang the suite.
        backend.frameLimit = 20000;
        SetTextLineObserver(
            [](const char* line)
            {
                if (gOnScreensLine) gOnScreensLine(line);
            });
    }
    void TearDown() override
    {
        SetTextLineObserver(nullptr);
        gOnScreensLine = nullptr;
        cTextWindowFixture::TearDown();
    }

    // Writes script/name with the lines ended by CR LF.
    void Script(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        temp.Write("data/script/" + name, text);
    }

    // Runs the scenario with every line skipped through, as a reader holding Ctrl would.
    bool RunSkipping()
    {
        gInput.readMode = ReadSkip;
        return RunScenario();
    }
    // Runs the scenario with a reader who clicks every few frames, so that each line waits
    // for a click and takes the actions that come meanwhile.
    bool RunClicking()
    {
        gInput.readMode = ReadNormal;
        uint64_t frames = 0;
        backend.probe = [this, &frames](const uint8_t*, uint32_t now)
        {
            if (++frames % 4 == 0) ClickAt(now + 1);
        };
        const bool result = RunScenario();
        backend.probe = nullptr;
        return result;
    }

    // The pointer moves to (x, y) and the left button clicks there.
    void ClickPoint(uint32_t atMs, int32_t x, int32_t y) { ClickPointAt(atMs, x, y, 10, 20); }
    void WheelAt(uint32_t atMs, int32_t steps)
    {
        mPlatform::sEvent ev;
        ev.type = mPlatform::eEventType::MouseWheel;
        ev.wheel = steps;
        backend.InjectAt(atMs, ev);
    }
    // An opaque spot picture of frames stacked frames of width x height each.
    void WriteSpot(const std::string& fileName, uint32_t width, uint32_t height, uint32_t frames = 3)
    {
        WriteSolid(fileName, width, height * frames, 90, 90, 90);
    }

    // The slot file's bytes as stored.
    std::string SlotBytes(int slot) const
    {
        char name[16];
        SlotFileName(slot, name);
        return temp.Read(std::string("save/") + name);
    }
    void WriteSlotBytes(int slot, const std::string& bytes)
    {
        char name[16];
        SlotFileName(slot, name);
        temp.Write(std::string("save/") + name, bytes);
    }
};
