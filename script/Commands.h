// The command table: the 21 commands a statement line can name, and their dispatcher.
#pragma once

#include "res/Params.h"

// The words of the command being run; refilled by every DispatchCommand.
extern cParams gParams;

// Splits arguments into gParams and runs the command called name (matched exactly, letter
// case included). False when there is no such command or its handler fails.
bool DispatchCommand(const char* name, const char* arguments);

// Headless play: exec opens nothing and asks nothing, but tells the observer what it would
// have opened (the address, or the document's path inside the game's folder). Null: the
// player is asked and the desktop's opener is started.
void SetExecObserver(void (*observer)(const char* target));
