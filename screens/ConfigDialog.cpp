// The configuration dialog's events and its settings: the controls filled from the configuration
// block and read back into it, the sound heard while the dialog is open, the pad followed, and
// the dialog run and closed.
#include "screens/ConfigDialog.h"
#include "screens/ConfigDialogRows.h"

#include "app/Window.h"
#include "res/Config.h"
#include "sound/Sound.h"

#include <string>

using namespace mPlatform;
using namespace mConfigDialog;

namespace
{

// The remembered names made current again: a piece that is still playing goes on, one the
// test replaced starts again from its beginning, and none stops the channel. Whether a
// switched-off channel sounds is left to SetChannel, which follows.
void RestoreNames(const uint8_t* block)
{
    // The block holds the environment sound's name at byte 0, the BGM's name at byte 260 and, at
    // byte 780, the flag passed on as PlayBgm's second argument. An empty name means nothing was
    // remembered, so whatever a test started there is stopped.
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
// A changeable copy of the table above. The dialog's methods test an entry for null before calling
// it, so a table with gaps just leaves those sounds alone.
sConfigSoundHooks gConfigSound = kChannelConfigSound;

// The dialog's texts are given to the toolkit as they are shown, in UTF-8.
const uint8_t cConfigDialog::kRightButtonCodes[9] = {10, 15, 11, 12, 13, 14, 18, 19, 20};
// A list control's value is a position in its table, and the configuration stores the code found
// there: in this one value 1 stands for code 11. Reordering a table changes what each list entry
// means, and a new length must also be given to the IndexOf and CodeAt calls, which pass it as a
// plain number.
const uint8_t cConfigDialog::kSpaceCodes[3] = {2, 11, 12};
const uint8_t cConfigDialog::kPadCodes[12] = {0, 2, 3, 8, 9, 15, 11, 12, 13, 14, 18, 19};
const uint8_t cConfigDialog::kFunctionKeyCodes[9] = {0, 15, 11, 12, 13, 14, 18, 19, 20};

namespace
{

// Gives a reference, so ShowBlock reads and ReadBlock writes through the same choice of field. A
// row that is none of the three named ones means the environment sound.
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

// The entry whose code is the stored binding; the first entry when none is.
int32_t IndexOf(const uint8_t* codes, size_t count, uint8_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (codes[i] == code) return int32_t(i);
    // Such a code does not survive an accepted dialog: a right-button code missing from its table
    // is shown as entry 0, and ReadBlock then stores 10, the first code there.
    return 0;
}

// The way back from IndexOf. An index outside the table, such as -1, gives code 0 rather than
// reading past the array.
uint8_t CodeAt(const uint8_t* codes, size_t count, int32_t index)
{
    return index >= 0 && size_t(index) < count ? codes[index] : 0;
}

} // namespace

// The switch belonging to VolumeOf's row; both must choose the same sound for a row, since
// ShowBlock and ReadBlock handle them as a pair.
uint8_t& mConfigDialog::SwitchOf(int32_t row)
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

// A control that is not in the spec reads as 0, which ReadBlock would store like a real value.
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

// The value is kept in the dialog's own spec, where Value finds it later, and passed to the host
// for display. With a null host only the spec changes.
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

// No pad and a pad without buttons both count as 0, so CheckPad treats them alike.
int32_t cConfigDialog::PadButtons() const
{
    sJoystickState state;
    return Backend().ReadJoystick(state) ? state.buttonCount : 0;
}

// Every control of the basic page and every binding list from the block. The switches,
// volumes and display mode only where their groups are enabled.
void cConfigDialog::ShowBlock(cDialogHost* host)
{
    Set(host, kIdTextSpeed, gConfig.textSpeed);
    Set(host, kIdAutoSpeed, gConfig.autoSpeed);
    // A sound group that is not in the spec counts as enabled here, while ReadBlock needs it
    // present and enabled. The screen group below is treated the same way.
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
    // Only the value 1 shows as checked; any other value shows as unchecked and becomes 0 when the
    // dialog is accepted.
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
    // ShowBlock does not fill the controls of a disabled group, so reading them back would
    // overwrite the stored switches and volumes with values that never came from the
    // configuration.
    if (Enabled(kIdSoundGroup))
        for (int32_t row = 0; row < 4; ++row)
        {
            SwitchOf(row) = Value(kIdBgmOn + row) ? 1 : 0;
            VolumeOf(row) = Value(kIdBgmVolume + row);
        }
    // Full screen alone decides: the windowed button is its opposite and is not read.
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

// Takes the values from the controls, not from gConfig, so a change is heard at once although
// nothing is stored until OK.
void cConfigDialog::ApplyChannel(int32_t row)
{
    if (gConfigSound.setChannel)
        gConfigSound.setChannel(kSoundRows[row].channel, Value(kIdBgmOn + row) != 0,
                                Value(kIdBgmVolume + row));
}

// Only BGM and environment sound have a button that both starts and stops, so its label has to
// follow what is playing now.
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
    // The timer comes here again and again; without a change in the button count there is nothing
    // to redo unless the caller forces it.
    if (!force && buttons == lastPadButtons) return;
    lastPadButtons = buttons;
    Enable(host, kIdPadGroup, buttons > 0);
    // A pad with 4 buttons enables the lists for k = 0 to 3 and disables the rest.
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
        // The result codes are 1 for OK, 2 for cancel and 3 for quitting the program. OK must read
        // the controls into gConfig before SaveConfig.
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
        // Refreshed after the sound was started or stopped, since the label is taken from the
        // playing state.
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
        // The defaults go into the configuration first because ShowBlock fills the controls from
        // it. They are saved at once, so a later Cancel does not bring the earlier settings back.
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
    // Switch and volume ids run in the same row order, so kIdBgmVolume + 2 and kIdBgmOn + 2 both
    // give row 2. For any other control row stays -1 and no sound is touched.
    int32_t row = -1;
    if (id >= kIdBgmOn && id < kIdBgmOn + 4) row = id - kIdBgmOn;
    if (id >= kIdBgmVolume && id < kIdBgmVolume + 4) row = id - kIdBgmVolume;
    if (id == kIdFullScreen || id == kIdWindowed)
    {
        // Keeps the pair exclusive in the spec: turning one on clears the other, while a report
        // that one went off changes nothing else.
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
    // A result already set, such as 1 from OK or 3 from quitting, is not overwritten.
    if (result == 0) result = 2;
}

void cConfigDialog::Close()
{
    if (gConfigSound.setNames) gConfigSound.setNames(rememberedNames);
    if (gConfigSound.setChannel)
    {
        // The values come from gConfig, so one path serves both endings: after OK it holds the new
        // settings, and after Cancel the ones from before, which undoes what ApplyChannel let the
        // player hear.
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
    // The host is given this copy, while Set, Enable and SetLabel change the dialog's own spec.
    const sDialogSpec spec = dialog.Build();
    const eDialogRun run = Backend().RunDialog(spec, dialog);
    // The dialog could not be shown, so there is nothing to close and the program goes on. False
    // is returned only for quitting, and then Close is skipped: the sounds and the display mode
    // are not set again.
    if (run == eDialogRun::Unavailable) return true;
    if (run == eDialogRun::Quit || dialog.result == 3) return false;
    dialog.Close();
    return true;
}
