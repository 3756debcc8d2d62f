// The program itself: the single-instance guard, the start-up order, the main loop and
// shutdown. It wires every subsystem together, so it is the top floor and no engine file
// includes it.
#pragma once

#include "app/RunState.h"

// The whole program: the command line, the game's folders, single-instance guard, start-up,
// main loop, shutdown. Returns the exit code: 0 once a game ran (or a second start of it
// left), kExitNoGame when there is no game to run, kExitUsage for a wrong command line.
int RunProgram(int argc, const char* const* argv);

// The main loop: runs the scenario again and again until the program quits or a fresh
// start cannot load "start.txt". A run that never waited is paced to one a frame.
void RunMainLoop();

bool InitSystem();
void ShutdownSystem();
