// The configuration block: any bytes as "confdata.000", loaded over the defaults, then every
// place where a setting enters arithmetic or a table: the typing budget, the automatic
// advance, the channel volumes, the key, button and pad bindings.
#include "FuzzSupport.h"

#include "app/Input.h"
#include "res/Config.h"
#include "sound/Sound.h"
#include "text/MsgWindow.h"
#include "text/Typing.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    DefaultConfig();
    mFuzz::PutSave("confdata.000", mFuzz::Bytes(data, size));
    LoadConfig();

    for (uint32_t elapsed : {0u, 1u, 16u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        if (TypingBudget(elapsed, 0, gConfig.textSpeed) < 0) std::abort();
    AutoAdvanceLimitMs();
    for (int32_t volume : {gConfig.seVolume, gConfig.voiceVolume, gConfig.envVolume, gConfig.bgmVolume})
    {
        const int32_t attenuation = VolumeToAttenuation(volume);
        if (attenuation > 0 || attenuation < mPlatform::kSilence) std::abort();
    }
    for (eAccelSet set : {AccelReading, AccelChoosing, AccelScreen})
    {
        for (uint32_t code = 1; code < 48; ++code)
        {
            gInput.action = uint8_t(code);
            ApplyBindings(set);
            // Past the action codes a binding gives only the page rollback keys, and only while
            // text is read.
            const bool rollback = gInput.action == ActionPageBack || gInput.action == ActionPageForward;
            if (gInput.action >= kActionCount && !(rollback && set == AccelReading)) std::abort();
        }
    }
    ClearInput();
    SaveConfig();
    return 0;
}
