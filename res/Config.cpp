// The configuration block: built-in defaults, overlaid by "confdata.000" of the save folder.
#include "res/Config.h"

#include "res/SaveFolder.h"

#include <bit>
#include <cstring>

// The block is stored as the bytes of this struct; the file's integers are little-endian.
static_assert(std::endian::native == std::endian::little, "the configuration file is little-endian");

sConfig gConfig = {};

namespace
{
const char* const kConfigFile = "confdata.000";
}

void DefaultConfig()
{
    std::memset(&gConfig, 0, sizeof gConfig);
    gConfig.textSpeed = 5;
    gConfig.autoSpeed = 5;
    gConfig.seOn = 1;
    gConfig.voiceOn = 1;
    gConfig.envOn = 1;
    gConfig.bgmOn = 1;
    gConfig.seVolume = 50;
    gConfig.voiceVolume = 50;
    gConfig.envVolume = 50;
    gConfig.bgmVolume = 50;
    gConfig.displayMode = 0;
    gConfig.rightButtonAction = 10; // the popup menu
    gConfig.spaceAction = 2;        // Decide
    gConfig.padActions[0] = 2;      // Decide
    gConfig.padActions[1] = 3;      // Cancel
}

void LoadConfig()
{
    // A missing file keeps the defaults; a short one replaces only the bytes it has. Values
    // are taken as stored: the input layer turns unknown action codes into no action.
    DefaultConfig();
    ReadSaveFolderFile(kConfigFile, &gConfig, sizeof gConfig);
}

bool SaveConfig()
{
    return WriteSaveFolderFile(kConfigFile, &gConfig, sizeof gConfig);
}

bool SetOption(uint8_t bit, bool on)
{
    gConfig.options = uint8_t(on ? gConfig.options | bit : gConfig.options & ~bit);
    // The stored block as it is (the defaults where the file is missing or short), with only
    // the option byte changed.
    const sConfig now = gConfig;
    DefaultConfig();
    sConfig stored = gConfig;
    gConfig = now;
    ReadSaveFolderFile(kConfigFile, &stored, sizeof stored);
    stored.options = now.options;
    return WriteSaveFolderFile(kConfigFile, &stored, sizeof stored);
}
