// Whole-frame operations on the 800 x 600 screen canvases, the table of named colours
// used by scripts, and the hand-over of a finished frame to the platform.
//
// A colour here is three bytes in the order red, green, blue; the canvas stores blue,
// green, red.
#pragma once

#include "gfx/Canvas.h"

#include <cstdint>

// The three frame canvases of the program, owned here beside the frame operations:
// What the window shows: the stage, and whatever the text window and screens draw over it.
extern cCanvas gScreenCanvas;
// The composed stage layers.
extern cCanvas gStageCanvas;
// The previous stage picture during a cross-fade or a soft wipe.
extern cCanvas gSnapshotCanvas;

// Creates the three canvases, black. False when one cannot be had.
bool CreateFrameCanvases();
// Frees the three canvases.
void FreeFrameCanvases();

// Sets every byte of the frame to 0 (black); nothing happens without pixels.
void ClearFrame(cCanvas& canvas);
// Sets the rows [top, bottom) of the frame, clipped to it, to black.
void ClearFrameRows(cCanvas& canvas, int32_t top, int32_t bottom);
// Writes one colour into every pixel. False without pixels.
bool FillFrame(cCanvas& canvas, const uint8_t colour[3]);
// Copies the whole frame. False when either canvas has no pixels.
bool CopyFrame(cCanvas& dst, const cCanvas& src);
// Copies the rows [top, bottom) of the frame, clipped to it. False when either canvas has no
// pixels.
bool CopyFrameRows(cCanvas& dst, const cCanvas& src, int32_t top, int32_t bottom);
// The shake effect: dst becomes src moved by (dx, dy) pixels; the strips the move
// uncovers show src unmoved. Both are frames of kFrameBytes bytes (they may be the same).
void ShiftFrame(uint8_t* dst, const uint8_t* src, int32_t dx, int32_t dy);
// Looks a named colour up ("WHITE", "SKYBLUE", ..., ASCII case ignored). False leaves
// colour as it was.
bool LookupColour(const char* name, uint8_t colour[3]);
// Shows the canvas in the window: the top-down blue-green-red frame goes to the platform
// as it is. False without pixels.
bool PresentCanvas(const cCanvas& canvas);
