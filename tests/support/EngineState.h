// The one way the tests put the engine's globals back: every test starts and ends with the
// engine as it is at program start (input, display, run flags, hooks, settings, product
// information, processor source, interpreter and variables, choices, spot tables, quiz, text window, stage
// and canvases, archive index). A listener does it around every test; fixtures add only what their test needs
// on top.
#pragma once

void ResetEngineState();
