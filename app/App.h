// The program itself: the single-instance guard, the start-up order, the main loop and
// shutdown. It wires every subsystem together, so it sits above all of them and no engine
// file includes it.
#pragma once

#include "app/RunState.h"

// The whole program: single-instance guard, start-up, main loop, shutdown. Returns 0.
int RunProgram();

bool InitSystem();
void ShutdownSystem();
