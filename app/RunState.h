// Whether the program goes on, and whether the running scenario must be abandoned.
//
// Read by the interpreter and by every frame loop; set by the window, the system actions
// and the save screens. It depends on nothing above the input state.
#pragma once

struct sAppState
{
    // The running scenario must be abandoned; every script context returns at its next line.
    bool restartRequested = false;
    // The restart goes back to "start.txt": the restore record is emptied before the next run.
    bool freshStartRequested = false;
    // The processor supports MMX: the cross-fade blend takes its packed path.
    bool mmxAvailable = false;
};

extern sAppState gApp;

// Requests a fresh start: the next RunScenario empties the restore record and starts
// "start.txt" afresh.
void RequestRestart();

// True while the quit message has not been seen.
bool IsRunning();

// Puts every piece of application state back as at program start (for tests).
void ResetAppState();
