#include "app/App.h"

sAppState gApp;

int RunProgram() { return 0; }
bool InitSystem() { return true; }
void ShutdownSystem() {}
void RequestRestart() { gApp.restartRequested = true; }
bool IsRunning() { return true; }
void ResetAppState() { gApp = sAppState{}; }
