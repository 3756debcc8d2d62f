// Choices: the items of a SELECT block shown as a vertical list of buttons over the scene
// (or as icons on a map), and the wait for the reader's pick with the mouse, the keys or the
// pad. The script evaluates each item's conditions and hands down only what is shown.
#pragma once

#include "gfx/Sprite.h"

#include <cstdint>

// Start-up: the window-button table is emptied and the list's top and bottom frames load.
bool InitChoiceGraphics();
// Reads the list's frame pictures again (a maker's live reload).
void ReloadChoiceFrames();
void ShutdownChoiceGraphics();

// Starts a choice. An empty map name gives the standard list; otherwise the map of that name
// is loaded, and when it cannot be, the items go into a standard list. True for a map.
bool BeginChoice(const char* mapName);
// The current choice runs on a map: its items are map options, not list items.
bool IsMapChoice();
// One shown item of the standard list; item numbers count from 1 among all item lines, so a
// hidden item leaves a gap. False when the choice table refused the button.
bool AddChoiceItem(int32_t itemNumber, const char* text);
// Waits for the pick and empties the choice: the chosen item number, or 0 when the wait ended
// without one (title, load, quit, or a choice with nothing to pick).
int32_t WaitChoice();
// Drops a choice that was begun but never waited for (a SELECT cut short by the file end).
void CancelChoice();

// The standard list as it stands: items shown and the image their texts are drawn into.
int32_t ChoiceItemCount();
const cSprite& ChoiceTextImage();

// Back to the start-up state (tests).
void ResetChoices();
