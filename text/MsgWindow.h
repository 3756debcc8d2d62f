// The text window: message boxes, the novel page and the window modes.
//
// Placeholder until the message window is built: it keeps the window mode, the page-start
// mode and the dual/multi mode steps, and records the text lines instead of showing them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Window modes of the text window.
enum : uint8_t
{
    kWindowAdv = 0,
    kWindowNovel = 1,
    kWindowNovel2 = 2,
    kWindowDual = 3,
    kWindowDualSecond = 4,
    kWindowMulti = 5,
    kWindowMultiSecond = 6,
    kWindowSystem = 7,
};

// Shows one text line ("name:text" or "text") and returns when the reader moves on.
bool ShowTextLine(const char* line);
// The page break: both boxes and the page are cleared.
void ClearText();
// Sets the window mode; also sets the page-start mode to it.
void SetWindowMode(uint8_t mode);
uint8_t GetWindowMode();
// False in novel, novel2, dual-second and multi-second: the next line continues a page.
bool IsPageStart();
// The mode from which a restored game replays the current page.
uint8_t GetPageStartMode();
void SetPageStartMode(uint8_t mode);
// The "wait" command.
void TimedWait(int32_t ms);
// The "filter" command's window part: 1 normal, 2 night, 3 evening.
void SetWindowStyle(int32_t style);

// Observations for tests: every line handed to ShowTextLine, in order.
const std::vector<std::string>& RecordedTextLines();
void ClearRecordedTextLines();
// Called with every line ShowTextLine receives, at the moment the real window would wait
// for the reader (where saving, loading and returning to the title happen). Null: none.
void SetTextLineObserver(void (*observer)(const char* line));
// How often ClearText has run.
int ClearTextCount();
// Back to the start-up state (adv mode, nothing recorded).
void ResetTextWindow();
