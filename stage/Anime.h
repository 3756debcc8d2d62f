// The animation hooks of a stage layer: the sections, program, face and weather of a
// layer loaded from a ".img" definition. The stage calls them at fixed points of its
// layer operations and of every frame.
#pragma once

#include <cstdint>

constexpr int32_t kProgramRegisters = 27;
constexpr int32_t kRegisterX = 23;
constexpr int32_t kRegisterY = 24;

// Reads the layer's definition for one section: face keys, part images and program.
// Always stores the section number. False only when the section is malformed.
bool ParseSection(int32_t layer, int32_t section);
// Runs the layer's program once; registers start at 0 and hold the results afterwards.
void RunProgram(int32_t layer, uint32_t elapsedMs, int32_t x, int32_t y,
                int32_t registers[kProgramRegisters]);
// The layer whose face name equals name moves its mouth; null changes nothing.
void SetSpeaker(const char* name);
void BlinkTick(int32_t layer);
void MouthTick(int32_t layer);
// Draws the current eye and mouth frames into the layer's base picture.
void DrawFaceFrames(int32_t layer);
// Rain splashes of the layer at its drawing position.
void DrawSplashes(int32_t layer, int32_t x, int32_t y);
