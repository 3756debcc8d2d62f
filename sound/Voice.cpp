#include "sound/Voice.h"

// Stand-ins until the sound channels exist (see the header).
bool IsVoicePlaying()
{
    return false;
}

void StopVoice() {}
