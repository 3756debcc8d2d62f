// The configuration dialog: the player's settings on four pages, sound changes heard while it
// is open, and the block written back on OK or on a reset.
#pragma once

// Runs the dialog modally; false only when the program quits while it is open. Where no
// dialog can be shown, nothing happens and the answer is true.
bool RunConfigDialog();
