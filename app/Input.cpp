#include "app/Input.h"

#include "app/Accel.h"
#include "app/ReaderAids.h"
#include "app/Screenshot.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "res/Config.h"
#include "res/SaveFolder.h"

using namespace mPlatform;

cInputState gInput;

// clang-format off
const char* const kActionNames[kActionCount] = {
    "\x81i\x82\xC8\x82\xB5\x81j",                                                  // （なし）
    "\x83N\x83\x8A\x83" "b\x83N",                                                  // クリック
    "\x8C\x88\x92\xE8\x81^\x83\x81\x83" "b\x83Z\x81[\x83W\x91\x97\x82\xE8",        // 決定／メッセージ送り
    "\x83L\x83\x83\x83\x93\x83Z\x83\x8B",                                          // キャンセル
    "\x81\xA9",                                                                    // ←
    "\x81\xA8",                                                                    // →
    "\x81\xAA",                                                                    // ↑
    "\x81\xAB",                                                                    // ↓
    "\x83y\x81[\x83W\x81\xAA",                                                     // ページ↑
    "\x83y\x81[\x83W\x81\xAB",                                                     // ページ↓
    "\x83|\x83" "b\x83v\x83" "A\x83" "b\x83v\x83\x81\x83j\x83\x85\x81[",           // ポップアップメニュー
    "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x8F\xC1\x8B\x8E",                       // ウィンドウ消去
    "\x97\x9A\x97\xF0\x95\x5C\x8E\xA6",                                            // 履歴表示
    "\x83X\x83L\x83" "b\x83v\x83\x82\x81[\x83h",                                   // スキップモード
    "\x8E\xA9\x93\xAE\x91\x97\x82\xE8\x83\x82\x81[\x83h",                          // 自動送りモード
    "\x83N\x83" "C\x83" "b\x83N\x83Z\x81[\x83u",                                   // クイックセーブ
    "\x8E\x9F\x82\xCC\x91I\x91\xF0\x8E\x88\x82\xD6",                               // 次の選択肢へ
    "\x83^\x83" "C\x83g\x83\x8B\x89\xE6\x96\xCA\x82\xD6",                          // タイトル画面へ
    "\x83Z\x81[\x83u\x89\xE6\x96\xCA\x95\x5C\x8E\xA6",                             // セーブ画面表示
    "\x83\x8D\x81[\x83h\x89\xE6\x96\xCA\x95\x5C\x8E\xA6",                          // ロード画面表示
    "\x83R\x83\x93\x83t\x83" "B\x83O\x89\xE6\x96\xCA\x95\x5C\x8E\xA6",             // コンフィグ画面表示
    "\x83V\x83X\x83" "e\x83\x80\x82\xCC\x8FI\x97\xB9",                             // システムの終了
    "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x89\xBB",                               // ウィンドウ化
    "\x83t\x83\x8B\x83X\x83N\x83\x8A\x81[\x83\x93\x89\xBB",                        // フルスクリーン化
};
// clang-format on

namespace
{

// Gamepad latches: each direction and button reports once per press.
struct sPadLatches
{
    bool horizontal = false;
    bool vertical = false;
    bool buttons[8] = {};
};
sPadLatches gPad;

constexpr uint32_t kAxisLow = 8192;
constexpr uint32_t kAxisHigh = 57344;

// Hands an event to the window procedure: the input hook first, then the window's own rules.
void Dispatch(const sEvent& ev)
{
    // A button is hit-tested where it was pressed: the pointer sampled at the last pump may
    // lie elsewhere when a move and a press arrive together.
    if (ev.type == eEventType::MouseMove || ev.type == eEventType::MouseDown ||
        ev.type == eEventType::MouseUp)
    {
        gInput.pointerX = ev.x;
        gInput.pointerY = ev.y;
    }
    const uint8_t before = gInput.action;
    if (!InputHook(ev)) WindowProc(ev);
    if (ev.type == eEventType::MouseWheel)
        gInput.fromWheel = true;
    else if (gInput.action != before)
        gInput.fromWheel = false;
}

} // namespace

bool InputHook(const sEvent& ev)
{
    switch (ev.type)
    {
    case eEventType::MenuItem:
        if (ev.value == ActionToggleVoicing)
            ToggleSelfVoicing();
        else if (ev.value == ActionToggleClipboard)
            ToggleClipboardLines();
        else
            gInput.action = static_cast<uint8_t>(ev.value & 0xFF);
        return true;
    case eEventType::MouseDown:
        if (ev.button != MouseLeft) return false;
        if (!(gSystemHooks.pressLiveSpot && gSystemHooks.pressLiveSpot())) gInput.action = ActionClick;
        return true;
    case eEventType::MouseUp:
        if (ev.button == MouseRight)
        {
            gInput.action = kRawRightButton;
            return true;
        }
        if (ev.button != MouseLeft) return false;
        if (gSystemHooks.releaseLiveSpot) gSystemHooks.releaseLiveSpot(gInput.action, gInput.actionValue);
        return true;
    case eEventType::MouseWheel:
        gInput.action = ev.wheel > 0 ? ActionPageUp : ActionPageDown;
        return true;
    case eEventType::KeyDown:
        // Shift+R reads the files again and replays the page, only while a maker watches them.
        if (ev.mods == ModShift && ev.key == 'R' && gSystemHooks.reloadPage)
        {
            gInput.action = ActionReloadPage;
            return true;
        }
        // R steps back a page, F forward again, V turns self-voicing on or off; no accelerator
        // table uses these keys.
        if (ev.mods != 0) return false;
        if (ev.key == 'V')
        {
            // Held down, the key would switch on and off with every repeat.
            if (!ev.repeat) gInput.action = ActionToggleVoicing;
            return true;
        }
        if (ev.key != 'R' && ev.key != 'F') return false;
        gInput.action = ev.key == 'R' ? ActionPageBack : ActionPageForward;
        return true;
    default:
        return false;
    }
}

uint8_t PollGamepad()
{
    sJoystickState pad;
    if (!Backend().ReadJoystick(pad)) return 0;
    if (pad.x >= kAxisLow && pad.x <= kAxisHigh) gPad.horizontal = false;
    if (pad.y >= kAxisLow && pad.y <= kAxisHigh) gPad.vertical = false;
    for (int i = 0; i < 8; ++i)
        if (!(pad.buttons & (1u << i))) gPad.buttons[i] = false;

    if (!gPad.horizontal)
    {
        if (pad.x < kAxisLow)
        {
            gPad.horizontal = true;
            return ActionLeft;
        }
        if (pad.x > kAxisHigh)
        {
            gPad.horizontal = true;
            return ActionRight;
        }
    }
    if (!gPad.vertical)
    {
        if (pad.y < kAxisLow)
        {
            gPad.vertical = true;
            return ActionUp;
        }
        if (pad.y > kAxisHigh)
        {
            gPad.vertical = true;
            return ActionDown;
        }
    }
    for (int i = 0; i < 8; ++i)
    {
        if ((pad.buttons & (1u << i)) && !gPad.buttons[i])
        {
            gPad.buttons[i] = true;
            return static_cast<uint8_t>(kRawPadButton + i);
        }
    }
    return 0;
}

void ApplyBindings(eAccelSet set)
{
    uint8_t code = gInput.action;
    if (code == 0) return;
    const uint8_t raw = code;
    // In the system screens the right button always cancels and Space always decides.
    if (set == AccelScreen && code == kRawRightButton)
        code = ActionCancel;
    else if (set == AccelScreen && code == kRawSpace)
        code = ActionDecide;
    else if (code == kRawRightButton)
        code = gConfig.rightButtonAction;
    else if (code == kRawSpace)
        code = gConfig.spaceAction;
    else if (code >= kRawPadButton && code < kRawPadButton + 8)
        code = gConfig.padActions[code - kRawPadButton];
    else if (code >= kRawFunctionKey && code < kRawFunctionKey + 12)
        code = gConfig.functionKeyActions[code - kRawFunctionKey];
    // Raw codes left over (Alt among them) and bindings out of range do nothing; the page
    // rollback keys work only while text is read. The self-voicing key (V, while text is read)
    // and the reload (Shift+R, while text is read or a choice waits) come from their own keys
    // alone, never from a binding of the configuration.
    const bool rollback = code == ActionPageBack || code == ActionPageForward;
    const bool ownKey = code == raw;
    const bool voicing = ownKey && code == ActionToggleVoicing && set == AccelReading;
    const bool reload = ownKey && code == ActionReloadPage && (set == AccelReading || set == AccelChoosing);
    if (code >= kActionCount && !(rollback && set == AccelReading) && !voicing && !reload) code = 0;
    gInput.action = code;
}

bool PumpMessages(eAccelSet set, bool idle)
{
    if (gInput.quit) return false;
    cBackend& backend = Backend();
    PaceFrame(idle);
    gInput.lastPumpTicks = backend.GetTicks();
    // A flag file rewritten too soon after its last write is written once its frame is over.
    FlushPacedWrites(false);
    ++gInput.pumpCount;

    sEvent ev;
    while (backend.PollEvent(ev))
    {
        // Input may change what is shown (a pressed button, a hidden window, a state icon).
        InvalidateFrame();
        if (ev.type == eEventType::Quit)
        {
            gInput.quit = true;
            return false;
        }
        // F12 saves the frame while no action is bound to it; a binding keeps the key.
        if (TakeScreenshotKey(ev)) continue;
        uint8_t code = 0;
        if (ev.type == eEventType::KeyDown && gStaticObject.Translate(set, ev.key, ev.mods, &code))
        {
            // A held Escape must not open the dialog again each time the last one closed:
            // only a press opens it, never a key repeat.
            if (ev.repeat && code == ActionConfig) continue;
            // A translated key arrives as a command, exactly like a popup menu item.
            sEvent command;
            command.type = eEventType::MenuItem;
            command.value = code;
            Dispatch(command);
            continue;
        }
        Dispatch(ev);
    }

    if (gInput.active)
    {
        int32_t x = 0, y = 0;
        bool down = false;
        if (backend.SamplePointer(x, y, down))
        {
            gInput.leftDown = down;
            gInput.pointerX = x;
            gInput.pointerY = y;
        }
        if (gInput.action == 0)
        {
            gInput.fromWheel = false;
            gInput.action = PollGamepad();
        }
    }

    ApplyBindings(set);
    if (set != AccelReading) gInput.readMode = ReadNormal;
    // A watched file changed: the reload waits for a moment of reading or choosing, and stays
    // asked for until it is done.
    if (gInput.action == 0 && (set == AccelReading || set == AccelChoosing) && gSystemHooks.filesChanged &&
        gSystemHooks.filesChanged())
        gInput.action = ActionReloadPage;

    // The read-mode actions stay pending so that the caller sees them too.
    switch (gInput.action)
    {
    case ActionHideWindow:
        gInput.readMode = ReadHidden;
        return true;
    case ActionSkipMode:
        gInput.readMode = ReadSkip;
        return true;
    case ActionAutoMode:
        gInput.readMode = ReadAuto;
        return true;
    case ActionNextChoice:
        gInput.action = 0;
        break;
    case ActionToggleVoicing:
        gInput.action = 0;
        ToggleSelfVoicing();
        return true;
    default:
        break;
    }
    // Any other input only ends skip, automatic advance or the hidden state.
    if (gInput.readMode != ReadNormal && gInput.action != 0)
    {
        gInput.readMode = ReadNormal;
        ClearInput();
    }
    return true;
}

bool PumpDialogMessages()
{
    if (gInput.quit) return false;
    cBackend& backend = Backend();
    sEvent ev;
    if (!backend.PollEvent(ev))
    {
        backend.WaitEvent();
        if (!backend.PollEvent(ev)) return !gInput.quit;
    }
    if (ev.type == eEventType::Quit)
        gInput.quit = true;
    else
        Dispatch(ev);
    return !gInput.quit;
}

void ClearInput()
{
    gInput.action = 0;
    gInput.actionValue = 0;
    gInput.fromWheel = false;
}

bool Skipping()
{
    if (gInput.unreadLine) return false;
    if (gInput.active && (Backend().ModifierState() & ModControl))
    {
        gInput.readMode = ReadNormal;
        return true;
    }
    return gInput.readMode == ReadSkip;
}

void SetUnreadLine(bool unread)
{
    gInput.unreadLine = unread;
    if (unread && gInput.readMode == ReadSkip) gInput.readMode = ReadNormal;
}

bool AutoMode()
{
    return gInput.readMode == ReadAuto;
}

void ResetInputState()
{
    gInput = cInputState{};
    gPad = sPadLatches{};
}
