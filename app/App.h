// Application-wide state, the entry point's start-up order, the main loop and shutdown.
#pragma once

struct sAppState
{
    // The running scenario must be abandoned; every script context returns at its next line.
    bool restartRequested = false;
    // The processor supports MMX: the cross-fade blend takes its packed path.
    bool mmxAvailable = false;
};

extern sAppState gApp;

// The whole program: single-instance guard, start-up, main loop, shutdown. Returns 0.
int RunProgram();

bool InitSystem();
void ShutdownSystem();

// Empties the restore record and sets restartRequested: the next RunScenario starts afresh.
void RequestRestart();

// True while the quit message has not been seen.
bool IsRunning();

// Puts every piece of application state back as at program start (for tests).
void ResetAppState();
