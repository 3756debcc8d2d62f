// The three steps the stage's own frame loops share with every other frame loop: take the
// pending input, ask whether skipping is on, and show the screen canvas.
#pragma once

// Pumps input for a loop that reads like the text window (reading accelerators). False once
// the program is ending.
bool StagePump();
// True while the skip read mode is on.
bool StageSkipping();
// Shows the screen canvas.
void StagePresent();
