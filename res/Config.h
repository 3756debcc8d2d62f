// The configuration block: the player's settings, 56 bytes, stored in "confdata.000".
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct sConfig
{
    int32_t textSpeed;
    int32_t autoSpeed;
    uint8_t seOn;
    uint8_t voiceOn;
    uint8_t envOn;
    uint8_t bgmOn;
    int32_t seVolume;
    int32_t voiceVolume;
    int32_t envVolume;
    int32_t bgmVolume;
    uint8_t displayMode;
    uint8_t noEffects;
    uint8_t noAnimation;
    uint8_t keepVoice;
    uint8_t rightButtonAction;
    uint8_t spaceAction;
    uint8_t padActions[8];
    uint8_t functionKeyActions[12];
    // "既読のみスキップ": 1 = skipping stops at the first text line never shown. 0 in files of
    // earlier versions, which keep skipping as before.
    uint8_t skipReadOnly;
    // This player's reading aids, bits of kOption...; 0 in files of earlier versions.
    uint8_t options;
};
#pragma pack(pop)
static_assert(sizeof(sConfig) == 56, "the configuration block is 56 bytes");

extern sConfig gConfig;

// Bits of sConfig::options.
enum : uint8_t
{
    kOptionSelfVoicing = 1, // "読み上げ": lines, choices and focus read aloud
    kOptionClipboard = 2,   // "テキストをクリップボードへ": each shown line on the clipboard
};
inline bool OptionOn(uint8_t bit)
{
    return (gConfig.options & bit) != 0;
}

void DefaultConfig();
void LoadConfig();
bool SaveConfig();
// Turns an option bit on or off and keeps it in "confdata.000": the file's other bytes stay
// as they are stored (a display mode switched since, say, is not written by this).
bool SetOption(uint8_t bit, bool on);
