#include "app/Popup.h"

#include "app/Input.h"
#include "app/Window.h"
#include "platform/Text.h"
#include "res/Config.h"
#include "res/Log.h"

using namespace mPlatform;

// Constructed before main runs. The table its constructor reads holds only constants, so it is
// ready by then although it stands further down.
cPopupMenu gPopupMenu;

namespace
{

struct sItemText
{
    int32_t id; // 0 = separator
    // Shift-JIS. A literal is split where a letter or digit after a hex escape would be read as
    // part of it: "\x83" "C" is two bytes, while "\x83C" would be one escape with the value 0x83C.
    const char* sjis;
};

// Top to bottom; '&' marks the access key, the text after the tab is the shortcut shown.
// clang-format off
const sItemText kItems[] = {
    {ActionQuickSave, "\x83N\x83" "C\x83" "b\x83N\x83Z\x81[\x83u(&Q)\x09INS"}, // クイックセーブ(&Q)\tINS
    {0, nullptr},
    {ActionAutoMode, "\x8E\xA9\x93\xAE\x91\x97\x82\xE8\x83\x82\x81[\x83h(&A)\x09Shift + \x81\xAB"}, // 自動送りモード(&A)\tShift + ↓
    {ActionSkipMode, "\x83X\x83L\x83" "b\x83v\x83\x82\x81[\x83h(&J)\x09Shift + \x81\xA8"}, // スキップモード(&J)\tShift + →
    {ActionNextChoice, "\x91I\x91\xF0\x8E\x88\x82\xDC\x82\xC5\x90i\x82\xDE(&N)\x09Shift + END"}, // 選択肢まで進む(&N)\tShift + END
    {0, nullptr},
    {ActionHideWindow, "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x8F\xC1\x8B\x8E(&H)\x09TAB"}, // ウィンドウ消去(&H)\tTAB
    {ActionBacklog, "\x97\x9A\x97\xF0\x95\x5C\x8E\xA6(&L)\x09" "BS"}, // 履歴表示(&L)\tBS
    {0, nullptr},
    {ActionSaveScreen, "\x83Z\x81[\x83u(&S)\x09HOME"}, // セーブ(&S)\tHOME
    {ActionLoadScreen, "\x83\x8D\x81[\x83h(&O)\x09" "END"}, // ロード(&O)\tEND
    {ActionConfig, "\x83R\x83\x93\x83t\x83" "B\x83O(&C)\x09" "ESC"}, // コンフィグ(&C)\tESC
    {0, nullptr},
    {ActionFullScreen, "\x83t\x83\x8B\x83X\x83N\x83\x8A\x81[\x83\x93\x83\x82\x81[\x83h(&F)"}, // フルスクリーンモード(&F)
    {ActionWindowed, "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x83\x82\x81[\x83h(&W)"}, // ウィンドウモード(&W)
    {0, nullptr},
    {ActionTitle, "\x83^\x83" "C\x83g\x83\x8B\x89\xE6\x96\xCA\x82\xC9\x96\xDF\x82\xE9(&T)\x09Shift + HOME"}, // タイトル画面に戻る(&T)\tShift + HOME
    {ActionQuit, "\x8FI\x97\xB9(&X)\x09" "Alt+F4"}, // 終了(&X)\tAlt+F4
    // This player's reading aids, checked while they are on.
    {0, nullptr},
    {ActionToggleVoicing, "\x93\xC7\x82\xDD\x8F\xE3\x82\xB0(&V)\x09V"}, // 読み上げ(&V)\tV
    {ActionToggleClipboard, "\x83" "e\x83L\x83X\x83g\x82\xF0\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xD6(&P)"}, // テキストをクリップボードへ(&P)
};
// clang-format on

} // namespace

cPopupMenu::cPopupMenu()
{
    for (const sItemText& t : kItems)
    {
        sMenuItem item;
        item.id = t.id;
        if (t.sjis && !SjisToUtf8(t.sjis, item.text)) item.text.clear();
        item.greyed = t.id == ActionNextChoice;
        item.checkable = t.id == ActionFullScreen || t.id == ActionWindowed || t.id == ActionToggleVoicing ||
                         t.id == ActionToggleClipboard;
        items.push_back(item);
    }
}

bool cPopupMenu::Show()
{
    for (sMenuItem& item : items)
    {
        if (item.id == ActionWindowed)
            item.checked = !gDisplay.fullScreen;
        else if (item.id == ActionFullScreen)
            item.checked = gDisplay.fullScreen;
        else if (item.id == ActionToggleVoicing)
            item.checked = OptionOn(kOptionSelfVoicing);
        else if (item.id == ActionToggleClipboard)
            item.checked = OptionOn(kOptionClipboard);
    }
    if (Backend().ShowPopupMenu(items, gInput.pointerX, gInput.pointerY)) return true;
    // A menu that cannot be shown at all is noted once; the right click then does nothing.
    static bool noted = false;
    if (!noted && !Backend().MenusInstalled())
    {
        noted = true;
        LogMessage(
            "menu: the popup menu cannot be shown here (the menu module or its libraries are missing)");
    }
    return false;
}

bool ShowPopupMenu()
{
    return gPopupMenu.Show();
}
