// The configuration dialog's form: the window, its four pages and every control on them
// (texts, positions, ranges, the entries of the binding lists, the machine's values on the system
// page), and the state each control starts in.
#include "screens/ConfigDialog.h"
#include "screens/ConfigDialogRows.h"

#include "app/Cpu.h"
#include "app/Input.h"
#include "app/ProductInfo.h"
#include "app/RunState.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "res/Bytes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace mPlatform;
using namespace mConfigDialog;

namespace
{

// A null pointer or a failed conversion gives an empty string; out is cleared on failure so that
// no half-converted text is shown.
std::string Utf8(const char* sjis)
{
    std::string out;
    if (!sjis || !SjisToUtf8(sjis, out)) out.clear();
    return out;
}

// Entry i of the result names codes[i], so a list's selected index leads straight back to its
// code. Each code indexes kActionNames and must lie inside that table.
std::vector<std::string> EntriesOf(const uint8_t* codes, size_t count)
{
    std::vector<std::string> entries;
    for (size_t i = 0; i < count; ++i)
        entries.push_back(Utf8(kActionNames[codes[i]]));
    return entries;
}

// Rows of four with 4 extra pixels between groups.
int32_t RowOffset(int32_t k)
{
    // k counts from 1. Row 4 gives 24 * 3 + 0 = 72 and row 5 gives 24 * 4 + 4 = 100, so the gap
    // between them is 28 instead of 24.
    return 24 * (k - 1) + 4 * ((k - 1) / 4);
}

// Appends controls for one page to the shared spec. Page numbers follow the order of spec.tabs,
// and -1 stands for controls that belong to no page. Controls are stored in the order they are
// added.
struct cBuilder
{
    sDialogSpec& spec;
    int32_t page;
    // Ids for controls nobody needs to address by name. They start above the fixed ids, but each
    // builder counts from 2000 again, so such an id is unique only within its page.
    int32_t nextLabel = 2000;

    sDialogControl& Add(eDialogControl kind, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                        const std::string& text)
    {
        sDialogControl c;
        c.kind = kind;
        // An id of 0 asks for the next running number.
        c.id = id ? id : nextLabel++;
        c.page = page;
        c.x = x;
        c.y = y;
        c.width = w;
        c.height = h;
        c.text = text;
        spec.controls.push_back(c);
        // The reference points into a growing vector, so it holds only until the next Add. Callers
        // use it at once to set a field such as maximum, entries or radioGroup.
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

// The format must take exactly one %lld, since the argument arrives as a long long whatever the
// caller passed. The result is cut at 63 bytes.
std::string Format(const char* format, long long a)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

} // namespace

std::string mConfigDialog::PadLine(int32_t buttons)
{
    char text[64];
    std::snprintf(text, sizeof text, "接続済み （%d ボタン）", static_cast<int>(buttons));
    return text;
}

std::string BuildDateText(const char* date)
{
    static const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    char month[32] = {}, day[32] = {}, year[32] = {};
    // Any run of blanks separates the three words, and the width of 31 leaves room for the
    // terminator in each 32-byte buffer. Fewer than three words also gives "?".
    if (!date || std::sscanf(date, "%31s %31s %31s", month, day, year) != 3) return "?";
    // Only the first three letters count, in either case, so "Aug" and "AUGUST" both match index 7
    // and print as 08. The length test turns away shorter words. Day and year are copied through
    // as text.
    for (int32_t m = 0; m < 12; ++m)
        if (std::strlen(month) >= 3 && EqualsNoCase(month, kMonths[m], 3))
        {
            char text[128];
            std::snprintf(text, sizeof text, "%s/%02d/%s", year, static_cast<int>(m + 1), day);
            return text;
        }
    return "?";
}

// Fills the spec page by page, then sets the state each control starts in. The machine is asked
// first, because both the system page and the starting states depend on the answers.
sDialogSpec cConfigDialog::Build()
{
    // Starts from an empty spec, since the controls are appended and a second Build would
    // otherwise double them.
    spec = sDialogSpec{};
    spec.title = "コンフィグ";
    spec.windowClass = "NovelConfigDLG";
    spec.clientWidth = 490;
    spec.clientHeight = 416;
    spec.tabX = 0;
    spec.tabY = 0;
    spec.tabWidth = 489;
    spec.tabHeight = 385;
    // The order fixes the page numbers the builders below use: 0 basic, 1 input, 2 system, 3
    // version.
    spec.tabs = {"基本設定", "入力設定", "システム", "バージョン情報"};
    spec.fontFamilies = {"MS PGothic", "IPAPGothic", "IPAexGothic", "VL PGothic", "Sans"};
    spec.fontPixels = 12;
    spec.timerMs = 1000;

    // An empty hook table counts as no sound device; the null test has to come before the call.
    soundAvailable = gConfigSound.available && gConfigSound.available();
    fullScreenAvailable = FullScreenAvailable();
    // Must run before the two names are read below: it fills the block with the environment name
    // at byte 0 and the music name at byte 260.
    if (gConfigSound.saveNames) gConfigSound.saveNames(rememberedNames);
    const char* envName = reinterpret_cast<const char*>(rememberedNames);
    const char* bgmName = reinterpret_cast<const char*>(rememberedNames + 260);
    // Each name field is 260 bytes, so reading stops at 259 even without a terminator. When no
    // name is current, the test button gets a fixed file name to play.
    bgmTestName = bgmName[0] ? std::string(bgmName, strnlen(bgmName, 259)) : "default.ogg";
    envTestName = envName[0] ? std::string(envName, strnlen(envName, 259)) : "sample.ogg";

    // The two buttons lie below the tab area, which ends at y 385, and belong to no page.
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
    // The row number is added to the base ids, so kSoundRows must keep the order of the kRow
    // constants. A slider is 24 high and a check box 17; starting the slider 4 pixels higher
    // centres both on the row.
    for (int32_t row = 0; row < 4; ++row)
    {
        const int32_t y = 28 + 24 * row;
        basic.Add(eDialogControl::CheckBox, kIdBgmOn + row, 16 + 32, 112 + y, 73, 17, kSoundRows[row].label);
        basic.Add(eDialogControl::Button, kIdBgmTest + row, 16 + 136, 112 + y, 49, 17, "再生");
        basic.Slider(kIdBgmVolume + row, 16 + 200, 112 + y - 4, 100);
    }

    basic.Add(eDialogControl::Group, kIdScreenGroup, 16, 256, 177, 65, "画面");
    // Both radios carry group number 1, which marks them as one choice.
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
    // With the buttons swapped in the system, the secondary click comes from the left button, so
    // the label names that one.
    const bool swapped = Backend().MouseButtonsSwapped();
    input.Label(16 + 8, 16 + 26, 57, 12, swapped ? "左クリック" : "右クリック");
    // The counts given to EntriesOf here and below must equal the sizes of the code arrays in the
    // header; a larger one would read past the end.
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
    // The twelfth row has offset 24 * 11 + 4 * 2 = 272, so its list runs from y 310 to 332, inside
    // the group box that ends at 345.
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
    // A value that cannot be found out stays empty, and its row then shows the label alone.
    std::string values[7];
    sOsVersion os;
    if (GetOsVersion(os))
    {
        char text[512];
        // Only the low 16 bits of patch are printed: 0x040A08AE would show as 2222.
        std::snprintf(text, sizeof text, "%s %s (%d.%d.%d)", os.name.c_str(), os.edition.c_str(), os.major,
                      os.minor, os.patch & 0xFFFF);
        values[0] = text;
    }
    values[1] = Backend().MediaLibraryText();
    char cpu[256] = {};
    if (CpuName(cpu, sizeof cpu)) values[2] = Utf8(cpu);
    const uint64_t memory = TotalMemoryBytes();
    // Both units round down: 512 MiB shows as "512 MB", and 1.5 GiB as "1 GB".
    values[3] = memory < 1073741824ull ? Format("%lld MB", (long long)(memory / 1048576))
                                       : Format("%lld GB", (long long)(memory / 1073741824));
    // Adding half a megabyte rounds to the nearest one: 1.5 MiB becomes 2 MB. The size is widened
    // to 64 bits first so that the addition cannot wrap.
    values[4] = Format("%lld MB", (long long)((uint64_t(VideoMemorySize()) + 524288) / 1048576));
    sJoystickState pad;
    if (Backend().ReadJoystick(pad)) values[5] = PadLine(pad.buttonCount);
    // Each missing feature appends its own line, so up to four can stand together; the last row is
    // therefore 76 pixels high where the others are 12.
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
    // The product texts are stored as Shift-JIS and need converting; the system texts further down
    // go in as they are.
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
    // These values take the ids after the four product values: 1204 to 1206.
    for (int32_t j = 0; j < 3; ++j)
    {
        version.Label(16 + 16, 192 + 32 + 32 * j, 114, 12, kSystemVersionLabels[j], true);
        version.Add(eDialogControl::Label, kIdVersionValue + 4 + j, 16 + 152, 192 + 32 + 32 * j, 241, 12,
                    systemValues[j]);
    }

    // The initial state of every control.
    ShowBlock(nullptr);
    // The windowed radio stays enabled, as that mode does not depend on full screen.
    if (!fullScreenAvailable)
    {
        Enable(nullptr, kIdScreenGroup, false);
        Enable(nullptr, kIdFullScreen, false);
    }
    // Without a device the rows read off and zero, whatever the settings block holds.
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
    // These two rows are disabled even with sound available. It has to follow the loop above,
    // which enables their test buttons when their switches are on.
    for (int32_t row : {kRowVoice, kRowEnv})
    {
        Enable(nullptr, kIdBgmOn + row, false);
        Enable(nullptr, kIdBgmTest + row, false);
        Enable(nullptr, kIdBgmVolume + row, false);
    }
    for (int32_t id : {kIdNoEffects, kIdNoAnimation, kIdKeepVoice})
        Enable(nullptr, id, false);
    // Lists beyond the keys the keyboard reports would be disabled; with both constants at 12, all
    // stay enabled.
    for (int32_t k = 0; k < kFunctionKeys; ++k)
        Enable(nullptr, kIdFunctionKey + k, k < kKeyboardFunctionKeys);
    // Back to the starting value, which no button count can equal, before the first look at the
    // pad.
    lastPadButtons = -1;
    CheckPad(nullptr, true);
    // The caller receives a copy; the dialog keeps its own spec for later lookups by id.
    return spec;
}
