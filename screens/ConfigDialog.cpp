#include "screens/ConfigDialog.h"

#include "app/Cpu.h"
#include "app/Input.h"
#include "app/ProductInfo.h"
#include "app/RunState.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "res/Bytes.h"
#include "res/Config.h"
#include "sound/Sound.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace mPlatform;

namespace
{

// The remembered names made current again: a piece that is still playing goes on, one the
// test replaced starts again from its beginning, and none stops the channel. Whether a
// switched-off channel sounds is left to SetChannel, which follows.
void RestoreNames(const uint8_t* block)
{
    const char* env = reinterpret_cast<const char*>(block);
    const char* bgm = reinterpret_cast<const char*>(block + 260);
    if (env[0])
        PlayEnv(env);
    else
        StopEnv(false);
    if (bgm[0])
        PlayBgm(bgm, block[780] != 0);
    else
        StopBgm(false);
}

} // namespace

const sConfigSoundHooks kChannelConfigSound = {
    SoundAvailable,
    [](int32_t channel, bool enabled, int32_t volume)
    { SetChannel(eSoundChannel(channel), enabled, volume); },
    IsBgmPlaying,
    IsEnvPlaying,
    PlayBgm,
    [] { StopBgm(false); },
    PlayEnv,
    [] { StopEnv(false); },
    PlayVoice,
    PlaySe,
    SaveSoundBlock,
    RestoreNames,
};
sConfigSoundHooks gConfigSound = kChannelConfigSound;

// The dialog's texts are given to the toolkit as they are shown, in UTF-8.
const uint8_t cConfigDialog::kRightButtonCodes[9] = {10, 15, 11, 12, 13, 14, 18, 19, 20};
const uint8_t cConfigDialog::kSpaceCodes[3] = {2, 11, 12};
const uint8_t cConfigDialog::kPadCodes[12] = {0, 2, 3, 8, 9, 15, 11, 12, 13, 14, 18, 19};
const uint8_t cConfigDialog::kFunctionKeyCodes[9] = {0, 15, 11, 12, 13, 14, 18, 19, 20};

namespace
{

constexpr int32_t kPadRows = 8;
constexpr int32_t kFunctionKeys = 12;
// The keyboards this runs with report twelve function keys.
constexpr int32_t kKeyboardFunctionKeys = 12;

// The sound rows: channel, check box text, and the block's fields.
struct sSoundRow
{
    int32_t channel; // 0 se, 1 voice, 2 env, 3 bgm
    const char* label;
};
const sSoundRow kSoundRows[4] = {{3, "ＢＧＭ"}, {1, "音声"}, {0, "効果音"}, {2, "環境音"}};

uint8_t& SwitchOf(int32_t row)
{
    switch (row)
    {
    case kRowBgm:
        return gConfig.bgmOn;
    case kRowVoice:
        return gConfig.voiceOn;
    case kRowSe:
        return gConfig.seOn;
    default:
        return gConfig.envOn;
    }
}

int32_t& VolumeOf(int32_t row)
{
    switch (row)
    {
    case kRowBgm:
        return gConfig.bgmVolume;
    case kRowVoice:
        return gConfig.voiceVolume;
    case kRowSe:
        return gConfig.seVolume;
    default:
        return gConfig.envVolume;
    }
}

std::string Utf8(const char* sjis)
{
    std::string out;
    if (!sjis || !SjisToUtf8(sjis, out)) out.clear();
    return out;
}

std::vector<std::string> EntriesOf(const uint8_t* codes, size_t count)
{
    std::vector<std::string> entries;
    for (size_t i = 0; i < count; ++i)
        entries.push_back(Utf8(kActionNames[codes[i]]));
    return entries;
}

// The entry whose code is the stored binding; the first entry when none is.
int32_t IndexOf(const uint8_t* codes, size_t count, uint8_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (codes[i] == code) return int32_t(i);
    return 0;
}

uint8_t CodeAt(const uint8_t* codes, size_t count, int32_t index)
{
    return index >= 0 && size_t(index) < count ? codes[index] : 0;
}

// Rows of four with 4 extra pixels between groups.
int32_t RowOffset(int32_t k)
{
    return 24 * (k - 1) + 4 * ((k - 1) / 4);
}

struct cBuilder
{
    sDialogSpec& spec;
    int32_t page;
    int32_t nextLabel = 2000;

    sDialogControl& Add(eDialogControl kind, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                        const std::string& text)
    {
        sDialogControl c;
        c.kind = kind;
        c.id = id ? id : nextLabel++;
        c.page = page;
        c.x = x;
        c.y = y;
        c.width = w;
        c.height = h;
        c.text = text;
        spec.controls.push_back(c);
        return spec.controls.back();
    }
    sDialogControl& Label(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                          bool right = false)
    {
        return Add(right ? eDialogControl::LabelRight : eDialogControl::Label, 0, x, y, w, h, text);
    }
    sDialogControl& Slider(int32_t id, int32_t x, int32_t y, int32_t maximum)
    {
        sDialogControl& c = Add(eDialogControl::Slider, id, x, y, 200, 24, "");
        c.maximum = maximum;
        return c;
    }
    sDialogControl& List(int32_t id, int32_t x, int32_t y, std::vector<std::string> entries)
    {
        sDialogControl& c = Add(eDialogControl::DropDown, id, x, y, 153, 22, "");
        c.entries = std::move(entries);
        return c;
    }
};

std::string Format(const char* format, long long a)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string PadLine(int32_t buttons)
{
    char text[64];
    std::snprintf(text, sizeof text, "接続済み （%d ボタン）", static_cast<int>(buttons));
    return text;
}

} // namespace

std::string BuildDateText(const char* date)
{
    static const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    char month[32] = {}, day[32] = {}, year[32] = {};
    if (!date || std::sscanf(date, "%31s %31s %31s", month, day, year) != 3) return "?";
    for (int32_t m = 0; m < 12; ++m)
        if (std::strlen(month) >= 3 && EqualsNoCase(month, kMonths[m], 3))
        {
            char text[128];
            std::snprintf(text, sizeof text, "%s/%02d/%s", year, static_cast<int>(m + 1), day);
            return text;
        }
    return "?";
}

cConfigDialog::cConfigDialog() {}

sDialogControl* cConfigDialog::Find(int32_t id)
{
    for (sDialogControl& c : spec.controls)
        if (c.id == id) return &c;
    return nullptr;
}

const sDialogControl* cConfigDialog::Find(int32_t id) const
{
    for (const sDialogControl& c : spec.controls)
        if (c.id == id) return &c;
    return nullptr;
}

int32_t cConfigDialog::Value(int32_t id) const
{
    const sDialogControl* c = Find(id);
    return c ? c->value : 0;
}

bool cConfigDialog::Enabled(int32_t id) const
{
    const sDialogControl* c = Find(id);
    return c && c->enabled;
}

std::string cConfigDialog::Text(int32_t id) const
{
    const sDialogControl* c = Find(id);
    return c ? c->text : std::string();
}

void cConfigDialog::Set(cDialogHost* host, int32_t id, int32_t value)
{
    if (sDialogControl* c = Find(id)) c->value = value;
    if (host) host->SetValue(id, value);
}

void cConfigDialog::Enable(cDialogHost* host, int32_t id, bool enabled)
{
    if (sDialogControl* c = Find(id)) c->enabled = enabled;
    if (host) host->SetEnabled(id, enabled);
}

void cConfigDialog::SetLabel(cDialogHost* host, int32_t id, const std::string& text)
{
    if (sDialogControl* c = Find(id)) c->text = text;
    if (host) host->SetText(id, text);
}

int32_t cConfigDialog::PadButtons() const
{
    sJoystickState state;
    return Backend().ReadJoystick(state) ? state.buttonCount : 0;
}

sDialogSpec cConfigDialog::Build()
{
    spec = sDialogSpec{};
    spec.title = "コンフィグ";
    spec.windowClass = "NovelConfigDLG";
    spec.clientWidth = 490;
    spec.clientHeight = 416;
    spec.tabX = 0;
    spec.tabY = 0;
    spec.tabWidth = 489;
    spec.tabHeight = 385;
    spec.tabs = {"基本設定", "入力設定", "システム", "バージョン情報"};
    spec.fontFamilies = {"MS PGothic", "IPAPGothic", "IPAexGothic", "VL PGothic", "Sans"};
    spec.fontPixels = 12;
    spec.timerMs = 1000;

    soundAvailable = gConfigSound.available && gConfigSound.available();
    fullScreenAvailable = FullScreenAvailable();
    if (gConfigSound.saveNames) gConfigSound.saveNames(rememberedNames);
    const char* envName = reinterpret_cast<const char*>(rememberedNames);
    const char* bgmName = reinterpret_cast<const char*>(rememberedNames + 260);
    bgmTestName = bgmName[0] ? std::string(bgmName, strnlen(bgmName, 259)) : "default.ogg";
    envTestName = envName[0] ? std::string(envName, strnlen(envName, 259)) : "sample.ogg";

    cBuilder outside{spec, -1};
    outside.Add(eDialogControl::DefaultButton, kIdOk, 264, 388, 105, 25, "OK");
    outside.Add(eDialogControl::Button, kIdCancel, 376, 388, 105, 25, "キャンセル");

    // The basic page. Positions inside a group box are offset by the box's corner.
    cBuilder basic{spec, 0};
    basic.Add(eDialogControl::Group, 0, 16, 16, 449, 81, "テキスト");
    basic.Label(16 + 32, 16 + 28, 97, 12, "メッセージ スピード");
    basic.Label(16 + 32, 16 + 52, 97, 12, "自動送り スピード");
    basic.Label(16 + 192, 16 + 10, 30, 12, "SLOW");
    basic.Label(16 + 376, 16 + 10, 30, 12, "FAST");
    basic.Slider(kIdTextSpeed, 16 + 200, 16 + 24, 10);
    basic.Slider(kIdAutoSpeed, 16 + 200, 16 + 48, 10);

    basic.Add(eDialogControl::Group, kIdSoundGroup, 16, 112, 449, 129, "サウンド");
    basic.Label(16 + 192, 112 + 10, 24, 12, "MIN");
    basic.Label(16 + 376, 112 + 10, 24, 12, "MAX");
    for (int32_t row = 0; row < 4; ++row)
    {
        const int32_t y = 28 + 24 * row;
        basic.Add(eDialogControl::CheckBox, kIdBgmOn + row, 16 + 32, 112 + y, 73, 17, kSoundRows[row].label);
        basic.Add(eDialogControl::Button, kIdBgmTest + row, 16 + 136, 112 + y, 49, 17, "再生");
        basic.Slider(kIdBgmVolume + row, 16 + 200, 112 + y - 4, 100);
    }

    basic.Add(eDialogControl::Group, kIdScreenGroup, 16, 256, 177, 65, "画面");
    basic.Add(eDialogControl::Radio, kIdFullScreen, 16 + 32, 256 + 16, 120, 17, "フルスクリーン").radioGroup =
        1;
    basic.Add(eDialogControl::Radio, kIdWindowed, 16 + 32, 256 + 40, 120, 17, "ウィンドウ").radioGroup = 1;

    // The group is one row taller than the three options need: the fourth, "skip only read
    // text", is this player's own and works (the three above are shown disabled).
    basic.Add(eDialogControl::Group, 0, 208, 256, 257, 113, "オプション");
    basic.Add(eDialogControl::CheckBox, kIdNoEffects, 208 + 32, 256 + 16, 190, 17, "画面効果を使用しない");
    basic.Add(eDialogControl::CheckBox, kIdNoAnimation, 208 + 32, 256 + 40, 190, 17,
              "アニメーションをさせない");
    basic.Add(eDialogControl::CheckBox, kIdKeepVoice, 208 + 32, 256 + 64, 190, 17,
              "改ページ時に音声を止めない");
    basic.Add(eDialogControl::CheckBox, kIdSkipReadOnly, 208 + 32, 256 + 88, 190, 17, "既読のみスキップ");

    // The input page.
    cBuilder input{spec, 1};
    input.Add(eDialogControl::Group, 0, 16, 16, 225, 85, "基本操作");
    const bool swapped = Backend().MouseButtonsSwapped();
    input.Label(16 + 8, 16 + 26, 57, 12, swapped ? "左クリック" : "右クリック");
    input.List(kIdRightButton, 16 + 64, 16 + 22, EntriesOf(kRightButtonCodes, 9));
    input.Label(16 + 8, 16 + 56, 57, 12, "スペース");
    input.List(kIdSpace, 16 + 64, 16 + 52, EntriesOf(kSpaceCodes, 3));
    input.Add(eDialogControl::Group, kIdPadGroup, 16, 116, 225, 229, "ゲームパッド");
    for (int32_t k = 1; k <= kPadRows; ++k)
    {
        const int32_t d = RowOffset(k);
        input.Label(16 + 8, 116 + 26 + d, 57, 12, Format("ボタン %lld", k));
        input.List(kIdPadButton + k - 1, 16 + 64, 116 + 22 + d, EntriesOf(kPadCodes, 12));
    }
    input.Add(eDialogControl::Group, 0, 256, 16, 209, 329, "オプション");
    for (int32_t k = 1; k <= kFunctionKeys; ++k)
    {
        const int32_t d = RowOffset(k);
        input.Label(256 + 8, 16 + 26 + d, 57, 12, Format("F%lld", k));
        input.List(kIdFunctionKey + k - 1, 256 + 48, 16 + 22 + d, EntriesOf(kFunctionKeyCodes, 9));
    }

    // The system page.
    cBuilder system{spec, 2};
    system.Add(eDialogControl::Group, 0, 16, 16, 313, 313, "システム情報");
    static const char* const kSystemLabels[7] = {"ＯＳ ：",     "DirectX ：", "ＣＰＵ ：",  "メモリ ：",
                                                 "ＶＲＡＭ ：", "パッド ：",  "追加情報 ："};
    std::string values[7];
    sOsVersion os;
    if (GetOsVersion(os))
    {
        char text[512];
        std::snprintf(text, sizeof text, "%s %s (%d.%d.%d)", os.name.c_str(), os.edition.c_str(), os.major,
                      os.minor, os.patch & 0xFFFF);
        values[0] = text;
    }
    values[1] = Backend().MediaLibraryText();
    char cpu[256] = {};
    if (CpuName(cpu, sizeof cpu)) values[2] = Utf8(cpu);
    const uint64_t memory = TotalMemoryBytes();
    values[3] = memory < 1073741824ull ? Format("%lld MB", (long long)(memory / 1048576))
                                       : Format("%lld GB", (long long)(memory / 1073741824));
    values[4] = Format("%lld MB", (long long)((uint64_t(VideoMemorySize()) + 524288) / 1048576));
    sJoystickState pad;
    if (Backend().ReadJoystick(pad)) values[5] = PadLine(pad.buttonCount);
    if (!gApp.mmxAvailable) values[6] += "MMXをサポートしてません\n";
    if (!fullScreenAvailable) values[6] += "ﾌﾙｽｸﾘｰﾝ化できません [DirectDraw]\n";
    if (!soundAvailable) values[6] += "音声が出力できません [DirectSound]\n";
    if (!gSystemHooks.moviePlaying) values[6] += "ﾑｰﾋﾞｰが再生できません [DirectShow]\n";
    for (int32_t j = 0; j < 7; ++j)
    {
        system.Label(16 + 16, 16 + 32 + 32 * j, 63, 12, kSystemLabels[j], true);
        system.Add(eDialogControl::Label, kIdSystemValue + j, 16 + 90, 16 + 32 + 32 * j, 207,
                   j == 6 ? 76 : 12, values[j]);
    }
    system.Add(eDialogControl::Button, kIdReset, 344, 216, 129, 33, "設定を初期化");
    system.Add(eDialogControl::Button, kIdTitle, 344, 256, 129, 33, "タイトル画面へ").enabled = false;
    system.Add(eDialogControl::Button, kIdQuit, 344, 296, 129, 33, "ゲームを終了");

    // The version page.
    cBuilder version{spec, 3};
    version.Add(eDialogControl::Group, 0, 16, 16, 449, 161, "製品バージョン");
    static const char* const kProductLabels[4] = {"作品名 ：", "製作元 ：", "データ バージョン ：",
                                                  "リリース年月日 ："};
    const std::string productValues[4] = {Utf8(gProductTitle), Utf8(gProductVendor), Utf8(gProductVersion),
                                          Utf8(gProductDate)};
    for (int32_t j = 0; j < 4; ++j)
    {
        version.Label(16 + 16, 16 + 32 + 32 * j, 114, 12, kProductLabels[j], true);
        version.Add(eDialogControl::Label, kIdVersionValue + j, 16 + 152, 16 + 32 + 32 * j, 241, 12,
                    productValues[j]);
    }
    version.Add(eDialogControl::Group, 0, 16, 192, 449, 137, "システムバージョン");
    static const char* const kSystemVersionLabels[3] = {"システム名 ：", "バージョン ：", "ビルド年月日 ："};
    const std::string systemValues[3] = {kSystemName, kSystemVersion, BuildDateText(kBuildDate)};
    for (int32_t j = 0; j < 3; ++j)
    {
        version.Label(16 + 16, 192 + 32 + 32 * j, 114, 12, kSystemVersionLabels[j], true);
        version.Add(eDialogControl::Label, kIdVersionValue + 4 + j, 16 + 152, 192 + 32 + 32 * j, 241, 12,
                    systemValues[j]);
    }

    // The initial state of every control.
    ShowBlock(nullptr);
    if (!fullScreenAvailable)
    {
        Enable(nullptr, kIdScreenGroup, false);
        Enable(nullptr, kIdFullScreen, false);
    }
    if (!soundAvailable)
    {
        Enable(nullptr, kIdSoundGroup, false);
        for (int32_t row = 0; row < 4; ++row)
        {
            Enable(nullptr, kIdBgmOn + row, false);
            Enable(nullptr, kIdBgmTest + row, false);
            Enable(nullptr, kIdBgmVolume + row, false);
            Set(nullptr, kIdBgmOn + row, 0);
            Set(nullptr, kIdBgmVolume + row, 0);
        }
    }
    else
        for (int32_t row = 0; row < 4; ++row)
            Enable(nullptr, kIdBgmTest + row, SwitchOf(row) != 0);
    RefreshTestButtons(nullptr);
    for (int32_t row : {kRowVoice, kRowEnv})
    {
        Enable(nullptr, kIdBgmOn + row, false);
        Enable(nullptr, kIdBgmTest + row, false);
        Enable(nullptr, kIdBgmVolume + row, false);
    }
    for (int32_t id : {kIdNoEffects, kIdNoAnimation, kIdKeepVoice})
        Enable(nullptr, id, false);
    for (int32_t k = 0; k < kFunctionKeys; ++k)
        Enable(nullptr, kIdFunctionKey + k, k < kKeyboardFunctionKeys);
    lastPadButtons = -1;
    CheckPad(nullptr, true);
    return spec;
}

// Every control of the basic page and every binding list from the block. The switches,
// volumes and display mode only where their groups are enabled.
void cConfigDialog::ShowBlock(cDialogHost* host)
{
    Set(host, kIdTextSpeed, gConfig.textSpeed);
    Set(host, kIdAutoSpeed, gConfig.autoSpeed);
    if (!Find(kIdSoundGroup) || Enabled(kIdSoundGroup))
        for (int32_t row = 0; row < 4; ++row)
        {
            Set(host, kIdBgmOn + row, SwitchOf(row) ? 1 : 0);
            Set(host, kIdBgmVolume + row, VolumeOf(row));
        }
    if (!Find(kIdScreenGroup) || Enabled(kIdScreenGroup))
    {
        Set(host, kIdFullScreen, gConfig.displayMode == 1);
        Set(host, kIdWindowed, gConfig.displayMode != 1);
    }
    Set(host, kIdNoEffects, gConfig.noEffects ? 1 : 0);
    Set(host, kIdNoAnimation, gConfig.noAnimation ? 1 : 0);
    Set(host, kIdKeepVoice, gConfig.keepVoice ? 1 : 0);
    Set(host, kIdSkipReadOnly, gConfig.skipReadOnly == 1 ? 1 : 0);
    Set(host, kIdRightButton, IndexOf(kRightButtonCodes, 9, gConfig.rightButtonAction));
    Set(host, kIdSpace, IndexOf(kSpaceCodes, 3, gConfig.spaceAction));
    for (int32_t k = 0; k < kPadRows; ++k)
        Set(host, kIdPadButton + k, IndexOf(kPadCodes, 12, gConfig.padActions[k]));
    for (int32_t k = 0; k < kFunctionKeys; ++k)
        Set(host, kIdFunctionKey + k, IndexOf(kFunctionKeyCodes, 9, gConfig.functionKeyActions[k]));
}

void cConfigDialog::ReadBlock()
{
    gConfig.textSpeed = Value(kIdTextSpeed);
    gConfig.autoSpeed = Value(kIdAutoSpeed);
    if (Enabled(kIdSoundGroup))
        for (int32_t row = 0; row < 4; ++row)
        {
            SwitchOf(row) = Value(kIdBgmOn + row) ? 1 : 0;
            VolumeOf(row) = Value(kIdBgmVolume + row);
        }
    if (Enabled(kIdScreenGroup)) gConfig.displayMode = Value(kIdFullScreen) ? 1 : 0;
    gConfig.noEffects = Value(kIdNoEffects) ? 1 : 0;
    gConfig.noAnimation = Value(kIdNoAnimation) ? 1 : 0;
    gConfig.keepVoice = Value(kIdKeepVoice) ? 1 : 0;
    gConfig.skipReadOnly = Value(kIdSkipReadOnly) ? 1 : 0;
    gConfig.rightButtonAction = CodeAt(kRightButtonCodes, 9, Value(kIdRightButton));
    gConfig.spaceAction = CodeAt(kSpaceCodes, 3, Value(kIdSpace));
    for (int32_t k = 0; k < kPadRows; ++k)
        gConfig.padActions[k] = CodeAt(kPadCodes, 12, Value(kIdPadButton + k));
    for (int32_t k = 0; k < kFunctionKeys; ++k)
        gConfig.functionKeyActions[k] = CodeAt(kFunctionKeyCodes, 9, Value(kIdFunctionKey + k));
}

void cConfigDialog::ApplyChannel(int32_t row)
{
    if (gConfigSound.setChannel)
        gConfigSound.setChannel(kSoundRows[row].channel, Value(kIdBgmOn + row) != 0,
                                Value(kIdBgmVolume + row));
}

void cConfigDialog::RefreshTestButtons(cDialogHost* host)
{
    const bool bgm = gConfigSound.bgmPlaying && gConfigSound.bgmPlaying();
    const bool env = gConfigSound.envPlaying && gConfigSound.envPlaying();
    SetLabel(host, kIdBgmTest + kRowBgm, bgm ? "停止" : "再生");
    SetLabel(host, kIdBgmTest + kRowEnv, env ? "停止" : "再生");
}

void cConfigDialog::CheckPad(cDialogHost* host, bool force)
{
    const int32_t buttons = PadButtons();
    if (!force && buttons == lastPadButtons) return;
    lastPadButtons = buttons;
    Enable(host, kIdPadGroup, buttons > 0);
    for (int32_t k = 0; k < kPadRows; ++k)
        Enable(host, kIdPadButton + k, k < buttons);
    // The pad line follows the pad from the first check on; at build it shows what the driver
    // reported.
    if (!force || buttons == 0)
        SetLabel(host, kIdSystemValue + 5, buttons > 0 ? PadLine(buttons) : std::string());
}

void cConfigDialog::OnOpened(cDialogHost& host) {}

void cConfigDialog::OnCommand(cDialogHost& host, int32_t id)
{
    switch (id)
    {
    case kIdOk:
        result = 1;
        ReadBlock();
        SaveConfig();
        return;
    case kIdCancel:
        result = 2;
        return;
    case kIdBgmTest + kRowBgm:
        if (gConfigSound.bgmPlaying && gConfigSound.bgmPlaying())
        {
            if (gConfigSound.stopBgm) gConfigSound.stopBgm();
        }
        else if (gConfigSound.playBgm)
            gConfigSound.playBgm(bgmTestName.c_str(), true);
        RefreshTestButtons(&host);
        return;
    case kIdBgmTest + kRowVoice:
        if (gConfigSound.playVoice) gConfigSound.playVoice("sample.ogg");
        return;
    case kIdBgmTest + kRowSe:
        if (gConfigSound.playSe) gConfigSound.playSe("maru.ogg");
        return;
    case kIdBgmTest + kRowEnv:
        if (gConfigSound.envPlaying && gConfigSound.envPlaying())
        {
            if (gConfigSound.stopEnv) gConfigSound.stopEnv();
        }
        else if (gConfigSound.playEnv)
            gConfigSound.playEnv(envTestName.c_str());
        RefreshTestButtons(&host);
        return;
    case kIdReset:
        DefaultConfig();
        ShowBlock(&host);
        SaveConfig();
        return;
    case kIdQuit:
        PostCloseRequest();
        result = 3;
        return;
    default:
        return;
    }
}

void cConfigDialog::OnValueChanged(cDialogHost& host, int32_t id, int32_t value)
{
    if (sDialogControl* c = Find(id)) c->value = value;
    int32_t row = -1;
    if (id >= kIdBgmOn && id < kIdBgmOn + 4) row = id - kIdBgmOn;
    if (id >= kIdBgmVolume && id < kIdBgmVolume + 4) row = id - kIdBgmVolume;
    if (id == kIdFullScreen || id == kIdWindowed)
    {
        if (sDialogControl* other = Find(id == kIdFullScreen ? kIdWindowed : kIdFullScreen))
            if (value) other->value = 0;
    }
    if (row < 0) return;
    ApplyChannel(row);
    Enable(&host, kIdBgmTest + row, Value(kIdBgmOn + row) != 0);
    if (row == kRowBgm || row == kRowEnv) RefreshTestButtons(&host);
}

void cConfigDialog::OnTimer(cDialogHost& host)
{
    CheckPad(&host, false);
}

void cConfigDialog::OnCancelKey(cDialogHost& host)
{
    if (result == 0) result = 2;
}

void cConfigDialog::Close()
{
    if (gConfigSound.setNames) gConfigSound.setNames(rememberedNames);
    if (gConfigSound.setChannel)
    {
        gConfigSound.setChannel(1, gConfig.voiceOn != 0, gConfig.voiceVolume);
        gConfigSound.setChannel(0, gConfig.seOn != 0, gConfig.seVolume);
        gConfigSound.setChannel(2, gConfig.envOn != 0, gConfig.envVolume);
        gConfigSound.setChannel(3, gConfig.bgmOn != 0, gConfig.bgmVolume);
    }
    SetDisplayMode(gConfig.displayMode == 1);
}

bool RunConfigDialog()
{
    cConfigDialog dialog;
    const sDialogSpec spec = dialog.Build();
    const eDialogRun run = Backend().RunDialog(spec, dialog);
    if (run == eDialogRun::Unavailable) return true;
    if (run == eDialogRun::Quit || dialog.result == 3) return false;
    dialog.Close();
    return true;
}
