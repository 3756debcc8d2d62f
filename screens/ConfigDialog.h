// The configuration dialog: the player's settings on four pages, sound changes heard while it
// is open, and the block written back on OK or on a reset.
//
// The dialog's logic lives here, free of any toolkit: cConfigDialog describes the window
// (pages, controls, texts, positions, ranges) for the platform to show, and answers its events.
#pragma once

#include "platform/Backend.h"

#include <cstdint>
#include <string>

// Runs the dialog modally; false only when the program quits while it is open. Where no
// dialog can be shown, nothing happens and the answer is true.
bool RunConfigDialog();

// The sound channels as the dialog uses them: the channels' own operations unless a test puts
// others in. The channels are 0 se, 1 voice, 2 env, 3 bgm. Empty hooks: no sound device.
struct sConfigSoundHooks
{
    bool (*available)() = nullptr;
    void (*setChannel)(int32_t channel, bool enabled, int32_t volume) = nullptr;
    bool (*bgmPlaying)() = nullptr; // playing and not fading out
    bool (*envPlaying)() = nullptr;
    bool (*playBgm)(const char* name, bool loop) = nullptr;
    void (*stopBgm)() = nullptr; // forgetting the name
    bool (*playEnv)(const char* name) = nullptr;
    void (*stopEnv)() = nullptr;
    bool (*playVoice)(const char* path) = nullptr;
    bool (*playSe)(const char* name) = nullptr;
    // The current names (the sound block's first 784 bytes: env, bgm, voice folder, loop) and
    // making remembered ones current again without playing anything.
    void (*saveNames)(uint8_t* block) = nullptr;
    void (*setNames)(const uint8_t* block) = nullptr;
};
extern sConfigSoundHooks gConfigSound;
extern const sConfigSoundHooks kChannelConfigSound;

// Control ids. Buttons are commands; the rest carry values.
enum : int32_t
{
    kIdOk = 1,
    kIdCancel = 2,
    kIdBgmOn = 500, // then voice, se, env
    kIdBgmTest = 504,
    kIdTextSpeed = 600,
    kIdAutoSpeed = 601,
    kIdBgmVolume = 610, // then voice, se, env
    kIdFullScreen = 620,
    kIdWindowed = 621,
    kIdNoEffects = 630,
    kIdNoAnimation = 631,
    kIdKeepVoice = 632,
    kIdSkipReadOnly = 633,
    kIdSoundGroup = 700,
    kIdScreenGroup = 701,
    kIdPadGroup = 702,
    kIdRightButton = 900,
    kIdSpace = 901,
    kIdPadButton = 910,   // buttons 1..8
    kIdFunctionKey = 920, // F1..F12
    kIdReset = 1000,
    kIdTitle = 1001,
    kIdQuit = 1002,
    kIdSystemValue = 1100, // the seven values of the system page
    kIdVersionValue = 1200,
};

// Row order of the four sound rows on the page.
constexpr int32_t kRowBgm = 0;
constexpr int32_t kRowVoice = 1;
constexpr int32_t kRowSe = 2;
constexpr int32_t kRowEnv = 3;

class cConfigDialog : public mPlatform::cDialogClient
{
  public:
    cConfigDialog();

    // The window as the platform shows it, from the configuration block and the machine.
    mPlatform::sDialogSpec Build();

    void OnOpened(mPlatform::cDialogHost& host) override;
    void OnCommand(mPlatform::cDialogHost& host, int32_t id) override;
    void OnValueChanged(mPlatform::cDialogHost& host, int32_t id, int32_t value) override;
    void OnTimer(mPlatform::cDialogHost& host) override;
    void OnCancelKey(mPlatform::cDialogHost& host) override;
    bool Finished() const override { return result != 0; }

    // After the dialog closed (not quitting): the remembered sounds current again, the stored
    // settings applied to the channels, the display mode set from the block.
    void Close();

    // 0 while open, 1 OK, 2 cancelled, 3 the program quits.
    int32_t result = 0;
    // The value of a control as the dialog last set or received it.
    int32_t Value(int32_t id) const;
    bool Enabled(int32_t id) const;
    std::string Text(int32_t id) const;
    const mPlatform::sDialogSpec& Spec() const { return spec; }

    // The codes each binding list offers, in order.
    static const uint8_t kRightButtonCodes[9];
    static const uint8_t kSpaceCodes[3];
    static const uint8_t kPadCodes[12];
    static const uint8_t kFunctionKeyCodes[9];

  private:
    mPlatform::sDialogControl* Find(int32_t id);
    const mPlatform::sDialogControl* Find(int32_t id) const;
    void Set(mPlatform::cDialogHost* host, int32_t id, int32_t value);
    void Enable(mPlatform::cDialogHost* host, int32_t id, bool enabled);
    void SetLabel(mPlatform::cDialogHost* host, int32_t id, const std::string& text);
    void ShowBlock(mPlatform::cDialogHost* host);
    void ReadBlock();
    void ApplyChannel(int32_t row);
    void RefreshTestButtons(mPlatform::cDialogHost* host);
    void CheckPad(mPlatform::cDialogHost* host, bool force);
    int32_t PadButtons() const;

    mPlatform::sDialogSpec spec;
    bool soundAvailable = false;
    bool fullScreenAvailable = false;
    std::string bgmTestName, envTestName;
    uint8_t rememberedNames[784] = {};
    int32_t lastPadButtons = -1;
};

// The build date "Aug 25 2003" as "2003/08/25"; "?" when the month is not known.
std::string BuildDateText(const char* date);
