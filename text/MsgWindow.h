// The text window: the two message boxes, the novel page and the window modes. Every text
// line of the scenario comes through ShowTextLine, which types it out in its own frame loop
// and waits for the reader, the automatic advance or skipping.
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

// Brings the window up (style normal, adv mode, the page freed) and installs its system
// hooks. Until it has run, text lines are only recorded: there is nothing to show them on.
bool InitTextWindow();
void ShutdownTextWindow();

// Shows one text line ("name:text" or "text") and returns when the reader moves on.
bool ShowTextLine(const char* line);
// The page break: both boxes and the page are cleared.
void ClearText();
// Sets the window mode; also sets the page-start mode to it.
void SetWindowMode(uint8_t mode);
uint8_t GetWindowMode();
// False in novel, novel2, dual-second and multi-second: the next line continues a page.
bool IsPageStart();
// Novel and novel2: text lines gather on one sheet until a page break.
bool IsGatheredPageMode();
// True while the novel sheet holds a page (from its first line to the page break).
bool TextPageOpen();
// The mode from which a restored game replays the current page.
uint8_t GetPageStartMode();
void SetPageStartMode(uint8_t mode);
// The "wait" command: < 0 waits for an action, 0 for the cross-fade to end, > 0 that many ms.
void TimedWait(int32_t ms);
// How long the automatic advance waits after a line without a voice: 7000 - 700 x autoSpeed
// milliseconds, never below 0 (and the configuration's speed may be any 32-bit number).
uint32_t AutoAdvanceLimitMs();
// The "filter" command's window part: 1 normal, 2 night, 3 evening (others count as 1).
void SetWindowStyle(int32_t style);
int32_t GetWindowStyle();

// Observations for tests: every line handed to ShowTextLine, in order.
const std::vector<std::string>& RecordedTextLines();
void ClearRecordedTextLines();
// Called with every line ShowTextLine receives, as it arrives. Null: none.
void SetTextLineObserver(void (*observer)(const char* line));
// How often ClearText has run.
int ClearTextCount();
// Back to the start-up state (adv mode, nothing recorded, window not brought up).
void ResetTextWindow();
