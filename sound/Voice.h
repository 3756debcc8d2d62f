// The voice channel as the text window sees it.
//
// Stand-in until the sound channels are built: no voice ever plays, so waits that follow a
// voice fall back to their timers. The sound channels replace these two functions.
#pragma once

// True while a voice is playing.
bool IsVoicePlaying();
// Stops the voice channel.
void StopVoice();
