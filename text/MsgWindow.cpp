#include "text/MsgWindow.h"

#include "app/Input.h"
#include "app/ReaderAids.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "gfx/Blit.h"
#include "gfx/Frame.h"
#include "platform/Backend.h"
#include "res/Config.h"
#include "sound/Sound.h"
#include "spots/SpotTable.h"
#include "stage/Anime.h"
#include "stage/Stage.h"
#include "text/Backlog.h"
#include "text/TextSurfaces.h"
#include "text/WindowArt.h"

#include <algorithm>
#include <cstring>

sWindowArt gWindowArt;

namespace
{

struct sTextWindow
{
    bool ready = false;
    uint8_t mode = kWindowAdv;
    uint8_t pageStartMode = kWindowAdv;
    int32_t front = 0;
    int clearCount = 0;
    // Without the window: a gathered page has had a line since the last page break.
    bool pageOpen = false;
    std::vector<std::string> recorded;
    void (*observer)(const char* line) = nullptr;
};

sTextWindow gTextWindow;
cMsgBox* gBoxA = nullptr;
cMsgBox* gBoxB = nullptr;
cNovelBox* gPage = nullptr;

// The surfaces are made on first use: their renderers open fonts, which must not happen
// before the program runs.
void EnsureSurfaces()
{
    // The three surfaces are made and deleted together, so testing one pointer is enough.
    if (!gBoxA)
    {
        gBoxA = new cMsgBox();
        gBoxB = new cMsgBox();
        gPage = new cNovelBox();
    }
}

// Red, green and blue offsets of the styles 1 normal, 2 night, 3 evening.
constexpr uint32_t kCancelSwitchMs = 4000;

uint32_t Now()
{
    return mPlatform::GetTicks();
}

void ActivateSpots(int32_t mode)
{
    if (gSystemHooks.activateSpotTables) gSystemHooks.activateSpotTables(mode);
}

// Which state icons are shown: bit 0 skip, bit 1 automatic advance.
uint8_t StateIcons()
{
    return uint8_t((Skipping() ? 1 : 0) | (AutoMode() ? 2 : 0));
}

void DrawBoxStateIcons()
{
    if (Skipping()) Draw(gScreenCanvas, gWindowArt.skipIcon, 0, 0);
    if (AutoMode()) Draw(gScreenCanvas, gWindowArt.autoIcon, 0, 0);
}

void StopVoiceAtPageEnd()
{
    if (!gConfig.keepVoice) StopVoice();
}

// The wait after a line is out: a click, Decide, the automatic advance, skipping, or a
// system action that abandons the scenario ends it. drawSurfaces draws what is shown.
void WaitForReader(void (*drawSurfaces)(), bool leftRight)
{
    const bool voiceAtStart = IsVoicePlaying();
    // The automatic advance's delay runs from here, or from when self-voicing has read the
    // line out.
    uint32_t waitStart = Now();
    const uint32_t autoLimit = AutoAdvanceLimitMs();

    ActivateSpots(1);
    while (PumpMessages(AccelReading, true) && !Skipping())
    {
        // Whatever ran before (typing, a system screen) drew its own picture: draw ours anew.
        InvalidateFrame();
        uint8_t iconsShown = 0xFF;
        while (PumpMessages(AccelReading, true))
        {
            if (Skipping()) return;
            if (AutoMode())
            {
                if (voiceAtStart)
                {
                    if (!IsVoicePlaying()) return;
                }
                else if (const uint32_t now = Now(); LineBeingRead(now))
                    waitStart = now;
                else if (now - waitStart > autoLimit)
                    return;
            }
            const uint8_t icons = StateIcons();
            if (FrameDue(StageChanging() || icons != iconsShown))
            {
                iconsShown = icons;
                UpdateStage(false);
                drawSurfaces();
                DrawLiveSpotTables();
                Present();
            }
            if (gInput.action != 0) break;
        }
        if (gInput.quit) return;
        const uint8_t action = gInput.action;
        if (action == ActionClick) return;
        if (leftRight && action == ActionLeft)
        {
            ClearInput();
            gTextWindow.front = 0;
        }
        else if (leftRight && action == ActionRight)
        {
            ClearInput();
            gTextWindow.front = 1;
        }
        if (action == ActionDecide) return;
        if (AutoMode()) continue;
        if (HandleSystemAction(AccelReading)) return;
        ActivateSpots(1);
    }
}

void DrawBoxesFrontLast()
{
    // The later draw covers the earlier one, so the front box goes last.
    if (gTextWindow.front == 1)
    {
        gBoxA->Draw();
        gBoxB->Draw();
    }
    else
    {
        gBoxB->Draw();
        gBoxA->Draw();
    }
    DrawBoxStateIcons();
}

void DrawPageAndIcons()
{
    gPage->Draw();
    gPage->DrawStateIcons();
}

// A typing loop's frames. Where frames are paced the screen canvas keeps the loop's last
// frame, the stage with the surfaces over it, while the stage stands still: a frame in which
// glyphs were typed draws anew only the rows they touched (the stage's rows first, then the
// surfaces over them, as the whole frame would), and a frame in which nothing was typed is
// neither drawn nor presented. The whole frame is drawn for the loop's first frame, whenever
// the stage changes, after input or a system action, and while or after a state icon shows.
struct sTypingFrames
{
    bool kept = false;      // the screen canvas holds the loop's last frame
    uint8_t iconsShown = 0; // the state icons in that frame
};

void TypingFrame(sTypingFrames& frames, void (*drawWhole)(), int32_t top, int32_t bottom,
                 void (*drawRows)(int32_t top, int32_t bottom))
{
    const uint8_t icons = StateIcons();
    const bool redraw = !frames.kept || FrameInvalid() || icons != 0 || frames.iconsShown != 0;
    if (UpdateStageOnChange(redraw))
    {
        drawWhole();
        frames.kept = true;
        frames.iconsShown = icons;
        Present();
        return;
    }
    if (top < bottom)
    {
        CopyFrameRows(gScreenCanvas, gStageCanvas, top, bottom);
        drawRows(top, bottom);
        Present();
    }
    else if (FrameDue(false))
        Present();
}

// The rows [top, bottom) grow to take in [otherTop, otherBottom).
void JoinRows(int32_t& top, int32_t& bottom, int32_t otherTop, int32_t otherBottom)
{
    if (otherTop >= otherBottom) return;
    if (top >= bottom)
    {
        top = otherTop;
        bottom = otherBottom;
        return;
    }
    top = std::min(top, otherTop);
    bottom = std::max(bottom, otherBottom);
}

void DrawBoxesTyping()
{
    gBoxA->Draw();
    gBoxB->Draw();
    DrawBoxStateIcons();
}

void DrawBoxRows(int32_t top, int32_t bottom)
{
    gBoxA->DrawRows(top, bottom);
    gBoxB->DrawRows(top, bottom);
}

void DrawPageRows(int32_t top, int32_t bottom)
{
    gPage->DrawRows(top, bottom);
}

int32_t FrameBudget(uint32_t start)
{
    // A click or Decide during typing lifts the budget to its maximum, so the line comes out
    // without waiting for the clock.
    if (Skipping() || gInput.action == ActionClick || gInput.action == ActionDecide) return kFullBudget;
    return TypingBudget(Now(), start, gConfig.textSpeed);
}

void BoxDisplay(const char* name, const char* text)
{
    gTextWindow.front = 0;
    switch (gTextWindow.mode)
    {
    case kWindowDual:
        gBoxA->Begin(BoxLower, name, text);
        gBoxB->Clear();
        gTextWindow.mode = kWindowDualSecond;
        break;
    case kWindowDualSecond:
        gBoxB->Begin(BoxUpperDual, name, text);
        gTextWindow.mode = kWindowAdv;
        gTextWindow.front = 1;
        break;
    case kWindowMulti:
        // The first of a pair is only stored; both boxes type together with the second.
        gBoxA->Begin(BoxUpperMulti, name, text);
        gBoxB->Clear();
        gTextWindow.mode = kWindowMultiSecond;
        return;
    case kWindowMultiSecond:
        gBoxB->Begin(BoxUpperMultiSecond, name, text);
        gTextWindow.mode = kWindowAdv;
        gTextWindow.front = 1;
        break;
    default:
        gBoxA->Begin(BoxLower, name, text);
        gBoxB->Clear();
        break;
    }
    SetSpeaker(name);

    ClearInput();
    const uint32_t start = Now();
    sTypingFrames frames;
    while (PumpMessages(AccelReading, false))
    {
        const int32_t budget = FrameBudget(start);
        const bool a = gBoxA->Advance(budget);
        const bool b = gBoxB->Advance(budget);
        int32_t top = 0, bottom = 0, topB = 0, bottomB = 0;
        gBoxA->TakeTypedRows(top, bottom);
        gBoxB->TakeTypedRows(topB, bottomB);
        JoinRows(top, bottom, topB, bottomB);
        TypingFrame(frames, DrawBoxesTyping, top, bottom, DrawBoxRows);
        if (!a && !b) break;
        // A system action may draw over the screen canvas.
        if (gInput.action != 0) frames.kept = false;
        if (HandleSystemAction(AccelReading)) return;
    }
    ClearInput();
    if (gInput.quit || Skipping()) return;
    // The first line of a dual pair does not wait.
    if (gTextWindow.mode == kWindowDualSecond) return;
    WaitForReader(DrawBoxesFrontLast, true);
    StopReading();
}

void PageDisplay(const char* name, const char* text)
{
    gBoxA->Clear();
    gBoxB->Clear();
    gPage->Begin(name, text);
    SetSpeaker(name);

    ClearInput();
    const uint32_t start = Now();
    sTypingFrames frames;
    while (PumpMessages(AccelReading, false))
    {
        const bool more = gPage->Advance(FrameBudget(start));
        int32_t top = 0, bottom = 0;
        gPage->TakeTypedRows(top, bottom);
        TypingFrame(frames, DrawPageAndIcons, top, bottom, DrawPageRows);
        if (!more) break;
        // A system action may draw over the screen canvas.
        if (gInput.action != 0) frames.kept = false;
        if (HandleSystemAction(AccelReading)) return;
    }
    ClearInput();
    if (gInput.quit || Skipping()) return;
    WaitForReader(DrawPageAndIcons, false);
    StopReading();
}

int32_t HookWindowMode()
{
    return gTextWindow.mode;
}

// The hidden window: the stage alone, none of the surfaces drawn over it.
void HookStageWithoutWindow()
{
    UpdateStage(false);
}

} // namespace

cMsgBox& TextBoxA()
{
    // The surfaces are made here if need be, even before InitTextWindow. ShutdownTextWindow
    // deletes them, so a reference must not be kept beyond it.
    EnsureSurfaces();
    return *gBoxA;
}
cMsgBox& TextBoxB()
{
    EnsureSurfaces();
    return *gBoxB;
}
cNovelBox& TextPage()
{
    EnsureSurfaces();
    return *gPage;
}
int32_t FrontTextBox()
{
    return gTextWindow.front;
}

bool InitTextWindow()
{
    gTextWindow.ready = true;
    gSystemHooks.messageWindowMode = HookWindowMode;
    if (!gSystemHooks.updateStageWithoutWindow)
        gSystemHooks.updateStageWithoutWindow = HookStageWithoutWindow;
    if (!gSystemHooks.stageChanging) gSystemHooks.stageChanging = StageChanging;
    // The window's pictures before the boxes: the boxes' font may still wait for the font
    // configuration that start-up reads beside this.
    SetWindowStyle(1);
    EnsureSurfaces();
    gTextWindow.mode = kWindowNovel;
    SetWindowMode(kWindowAdv);
    return true;
}

void ShutdownTextWindow()
{
    // A hook is removed only if it is still the one installed here; another owner's hook is left
    // alone.
    if (gSystemHooks.messageWindowMode == HookWindowMode) gSystemHooks.messageWindowMode = nullptr;
    if (gSystemHooks.updateStageWithoutWindow == HookStageWithoutWindow)
        gSystemHooks.updateStageWithoutWindow = nullptr;
    if (gSystemHooks.stageChanging == StageChanging) gSystemHooks.stageChanging = nullptr;
    delete gBoxA;
    delete gBoxB;
    delete gPage;
    // Null pointers let EnsureSurfaces build new surfaces if the window is brought up again.
    gBoxA = gBoxB = nullptr;
    gPage = nullptr;
    gWindowArt.base.Free();
    gWindowArt.lowerOverlay.Free();
    gWindowArt.upperOverlay.Free();
    gWindowArt.autoIcon.Free();
    gWindowArt.skipIcon.Free();
    gTextWindow.ready = false;
}

bool ShowTextLine(const char* line)
{
    const char* safe = line ? line : "";
    // The first line of a restored page plays its voice again, as its "voice" command did.
    std::string replay;
    if (mLogBox::TakeReplayVoice(replay) && !Skipping()) PlayVoice(replay.c_str());
    gTextWindow.recorded.emplace_back(safe);
    if (gTextWindow.observer) gTextWindow.observer(safe);
    if (!gTextWindow.ready)
    {
        // Nothing to show the line on yet: only the two-line modes step on.
        switch (gTextWindow.mode)
        {
        case kWindowNovel:
        case kWindowNovel2:
            gTextWindow.pageOpen = true;
            break;
        case kWindowDual:
            gTextWindow.mode = kWindowDualSecond;
            break;
        case kWindowMulti:
            gTextWindow.mode = kWindowMultiSecond;
            break;
        case kWindowDualSecond:
        case kWindowMultiSecond:
            gTextWindow.mode = kWindowAdv;
            break;
        default:
            break;
        }
        return true;
    }

    ActivateSpots(0);
    std::string name;
    const char* text = safe;
    if (const char* colon = std::strchr(safe, ':'))
    {
        name.assign(safe, size_t(colon - safe));
        text = colon + 1;
    }
    mLogBox::AddLine(name.c_str(), text);
    if (gConfig.options != 0 && gTextWindow.mode != kWindowSystem)
    {
        // The aids take the line as the backlog keeps it, markup removed. A line whose voice
        // is heard, or that skipping passes, is not read aloud.
        mLogBox::cLogNode shown;
        if (mLogBox::Get(1, shown))
            ShowLineAids(shown.name.c_str(), shown.text.c_str(), !IsVoicePlaying() && !Skipping());
    }
    UpdateStage(false);
    if (Skipping()) StartCrossfade(0);

    switch (gTextWindow.mode)
    {
    case kWindowNovel:
    case kWindowNovel2:
        PageDisplay(name.c_str(), text);
        break;
    case kWindowDual:
    case kWindowMulti:
        BoxDisplay(name.c_str(), text);
        break;
    case kWindowAdv:
    case kWindowDualSecond:
    case kWindowMultiSecond:
        BoxDisplay(name.c_str(), text);
        StopVoiceAtPageEnd();
        break;
    default:
        break; // system: the backlog has it, nothing is shown
    }
    return true;
}

void ClearText()
{
    ++gTextWindow.clearCount;
    gTextWindow.pageOpen = false;
    if (!gTextWindow.ready) return;
    gBoxA->Clear();
    gBoxB->Clear();
    gPage->Clear();
    StopVoiceAtPageEnd();
}

void SetWindowMode(uint8_t mode)
{
    gTextWindow.pageStartMode = mode;
    SetStageSystemWindow(mode == kWindowSystem);
    if (mode == gTextWindow.mode) return;
    gTextWindow.mode = mode;
    gTextWindow.pageOpen = false;
    if (!gTextWindow.ready) return;
    if (mode == kWindowNovel)
        gPage->Setup(false);
    else if (mode == kWindowNovel2)
        gPage->Setup(true);
    else
        gPage->Clear();
}

uint8_t GetWindowMode()
{
    return gTextWindow.mode;
}

bool IsPageStart()
{
    const uint8_t m = gTextWindow.mode;
    return m != kWindowNovel && m != kWindowNovel2 && m != kWindowDualSecond && m != kWindowMultiSecond;
}

bool IsGatheredPageMode()
{
    return gTextWindow.mode == kWindowNovel || gTextWindow.mode == kWindowNovel2;
}

bool TextPageOpen()
{
    return gTextWindow.ready ? gPage && gPage->Open() : gTextWindow.pageOpen;
}

uint8_t GetPageStartMode()
{
    return gTextWindow.pageStartMode;
}
void SetPageStartMode(uint8_t mode)
{
    gTextWindow.pageStartMode = mode;
}

void SetWindowStyle(int32_t style)
{
    SetStageWindowStyle(style);
    if (gTextWindow.ready)
    {
        gWindowArt.base.Load("sys_msgbox_base.png");
        gWindowArt.lowerOverlay.Load("sys_msgbox_01.png");
        gWindowArt.upperOverlay.Load("sys_msgbox_02.png");
        gWindowArt.autoIcon.Load("sys_state_auto.png");
        gWindowArt.skipIcon.Load("sys_state_skip.png");
    }
    gWindowArt.textColour[0] = gWindowArt.textColour[1] = gWindowArt.textColour[2] = 255;
}

int32_t GetWindowStyle()
{
    return StageWindowStyle();
}

// Draws one frame, then waits in one of three ways by the sign of ms. With effects switched off it
// ends after that first frame, except in system mode.
void TimedWait(int32_t ms)
{
    UpdateStage(false);
    Present();
    const bool system = gTextWindow.mode == kWindowSystem;
    if (gConfig.noEffects && !system) return;
    const eAccelSet set = system ? AccelScreen : AccelReading;
    const uint32_t start = Now();

    if (ms < 0)
    {
        // Waiting for an action; Cancel does not end it but, at most every four seconds,
        // switches the background between its sections 1 and 0.
        uint32_t switchedAt = start;
        int32_t section = 1;
        while (PumpMessages(set, true))
        {
            if (Skipping()) break;
            if (gInput.action == ActionCancel)
            {
                // The interval also counts from the start of the wait, so a Cancel in the first
                // 4000 ms is swallowed without a switch.
                if (Now() - switchedAt > kCancelSwitchMs)
                {
                    SelectSection(0, section);
                    // Flips between 1 and 0; the first switch shows section 1, the next section 0.
                    section ^= 1;
                    switchedAt = Now();
                }
                ClearInput();
            }
            else if (gInput.action != 0)
                break;
            if (!FrameDue(StageChanging())) continue;
            UpdateStage(false);
            Present();
        }
    }
    else if (ms == 0)
    {
        // An action or skipping also ends this wait before the cross-fade is over.
        while (PumpMessages(set, true) && !Skipping() && gInput.action == 0 && IsCrossfading())
        {
            UpdateStage(false);
            Present();
        }
    }
    else
    {
        while (PumpMessages(set, true))
        {
            // In system mode neither skipping nor an action shortens the wait; it runs its full
            // time unless PumpMessages ends it.
            if (!system && (Skipping() || gInput.action != 0)) break;
            if (Now() - start > uint32_t(ms)) break;
            if (!FrameDue(StageChanging())) continue;
            UpdateStage(false);
            Present();
        }
    }
    // The action that ended the wait is dropped here, so the next command does not see it.
    ClearInput();
}

uint32_t AutoAdvanceLimitMs()
{
    // In 64 bits: a hand-edited configuration may hold any 32-bit speed.
    const int64_t limit = 7000 - 700 * int64_t(gConfig.autoSpeed);
    return uint32_t(std::clamp<int64_t>(limit, 0, UINT32_MAX));
}

const std::vector<std::string>& RecordedTextLines()
{
    return gTextWindow.recorded;
}
void ClearRecordedTextLines()
{
    gTextWindow.recorded.clear();
}
void SetTextLineObserver(void (*observer)(const char* line))
{
    gTextWindow.observer = observer;
}
int ClearTextCount()
{
    return gTextWindow.clearCount;
}

void ResetTextWindow()
{
    // Has to come first: the assignment below clears ready, the sign that hooks and surfaces are
    // still to be released.
    if (gTextWindow.ready) ShutdownTextWindow();
    gTextWindow = sTextWindow{};
    SetStageSystemWindow(false);
}
