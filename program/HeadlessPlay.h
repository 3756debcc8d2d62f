// Headless play for game makers' CI: "kestrune --headless --play EVENTS [--shots DIR]" runs the
// game on the headless platform with its virtual clock, as fast as the machine allows, driven
// by a plain text file of timed events; it writes screenshots as PNG files and keeps a
// transcript of the text lines shown. The virtual clock starts at 0 and moves only by the
// program's own frames and waits, so the same events always give the same frames.
//
// Events file: one event a line, "TIME VERB [ARGUMENTS]", TIME in milliseconds of the virtual
// clock; empty lines and lines beginning with "#" are passed over.
//   1500 click [X Y]       left button pressed and released (at X Y, else where the pointer is)
//   1600 rclick [X Y]      right button likewise
//   1700 move X Y          the pointer moves
//   2000 key Return        a key pressed and released; "Shift+", "Ctrl+" and "Alt+" may lead
//   2100 wheel -1          wheel steps, positive away from the user
//   2200 ctrl on|off       the Control key held (skipping while held) or let go
//   3000 shot title.png    the frame the window shows at that moment, as a PNG file
//   9000 quit              the window is closed
// Without a quit line, play ends one second after the last event.
#pragma once

#include "platform/headless/Headless.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ePlayVerb
{
    Click,
    RightClick,
    Move,
    Key,
    Wheel,
    Ctrl,
    Shot,
    Quit,
};

struct sPlayEvent
{
    uint32_t at = 0;
    ePlayVerb verb = ePlayVerb::Quit;
    bool hasPoint = false;
    int32_t x = 0, y = 0;
    int32_t key = 0;   // Key
    uint32_t mods = 0; // Key
    int32_t value = 0; // Wheel steps; Ctrl 1 held, 0 let go
    std::string name;  // Shot: the file name
    int32_t sourceLine = 0;
};

// Reads an events file's text. False with error ("line N: what") on the first bad line.
bool ParsePlayEvents(const std::string& text, std::vector<sPlayEvent>& events, std::string& error);

// The headless platform for one play: the events are delivered at their times, screenshots
// are taken from the presented frames, and the shown text lines are collected.
class cPlayBackend : public mPlatform::cHeadlessBackend
{
  public:
    // shotFolder empty: shot lines are passed over.
    cPlayBackend(const std::vector<sPlayEvent>& events, const std::string& shotFolder);

    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override;
    uint32_t ModifierState() override;
    // One wheel step reaches the program per pump, as separate notches of a real wheel do.
    bool PollEvent(mPlatform::sEvent& ev) override;
    // The same events give the same seed: a play repeats bit for bit.
    uint32_t RandomSeed() override { return playSeed + GetTicks(); }

    // One text line as the message window received it (Shift-JIS), for the transcript.
    void AddShownLine(const char* line);
    // A line of the program's own (UTF-8), such as what exec would have opened.
    void AddTranscriptLine(const std::string& line) { transcript.push_back(line); }
    // Takes the shots still due once play has ended; false when a shot could not be written
    // (failures names them).
    bool Finish();

    const std::vector<std::string>& Transcript() const { return transcript; }
    const std::vector<std::string>& Failures() const { return failures; }
    uint32_t PlayedMs() { return GetTicks(); }

  private:
    struct sShot
    {
        uint32_t at;
        std::string name;
        int32_t line; // in the events file
    };
    void TakeShotsBefore(uint32_t now, bool inclusive);

    std::vector<sShot> shots; // in time order
    uint32_t playSeed = 0;    // drawn from the events
    bool endPump = false;     // a wheel step was delivered: this pump's events end there
    size_t nextShot = 0;
    std::vector<std::pair<uint32_t, bool>> ctrlChanges; // time, held
    std::string folder;
    std::vector<std::string> transcript; // UTF-8
    std::vector<std::string> failures;
};

// Reads a whole file (the events file); false when it cannot be read.
bool ReadPlayFile(const std::string& path, std::string& text);
