// What the configuration dialog's two files share: the rows of its pages and the settings they
// stand for. The form (ConfigDialogForm.cpp) lays the rows out; the events and the block's
// reading and writing (ConfigDialog.cpp) fill them and read them back.
#pragma once

#include <cstdint>
#include <string>

namespace mConfigDialog
{

inline constexpr int32_t kPadRows = 8;
inline constexpr int32_t kFunctionKeys = 12;
// The keyboards this runs with report twelve function keys.
inline constexpr int32_t kKeyboardFunctionKeys = 12;

// The sound rows: channel, check box text, and the block's fields.
struct sSoundRow
{
    int32_t channel; // 0 se, 1 voice, 2 env, 3 bgm
    const char* label;
};
inline constexpr sSoundRow kSoundRows[4] = {{3, "ＢＧＭ"}, {1, "音声"}, {0, "効果音"}, {2, "環境音"}};

// The block's on switch of a sound row.
uint8_t& SwitchOf(int32_t row);

// The pad line of the system page for a pad with this many buttons.
std::string PadLine(int32_t buttons);

} // namespace mConfigDialog
