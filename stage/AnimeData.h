// One of the ten stage layers: a still picture, a solid colour, or an animated picture
// described by a definition file from "anime".
#pragma once

#include "gfx/Sprite.h"
#include "res/TextBuf.h"
#include "stage/AnimeLayer.h"
#include "stage/RainTable.h"

#include <cstdint>

namespace mAnime
{

constexpr int32_t kNameBytes = 260;
constexpr int32_t kProgramSlots = 100;

// One operand of a compiled statement: a register index 0..25 or a constant.
struct sOperand
{
    uint8_t isRegister = 0;
    int32_t value = 0;
};

// One compiled statement of a layer's program; kind 0 is an empty slot.
struct sStatement
{
    uint8_t kind = 0;
    char target = 0;
    sOperand a, b, c, d;
};
static_assert(sizeof(sStatement) == 36, "a program statement is 36 bytes");

class cAnimeData
{
  public:
    cAnimeData() = default;
    cAnimeData(const cAnimeData&) = delete;
    cAnimeData& operator=(const cAnimeData&) = delete;

    // Empties the layer: names, position, face keys, colour, definition, program and every
    // image. The face timers and frame counters are left alone.
    void Reset();

    // True when the first program slot holds a statement.
    bool HasProgram() const { return program[0].kind != 0; }

    char name[kNameBytes] = {};
    char faceName[kNameBytes] = {};
    int32_t section = 0;
    int32_t x = 0, y = 0;
    uint8_t colour[3] = {}; // red, green, blue
    uint8_t colourFlag = 0;
    cTextBuf definition;
    uint32_t nextBlinkTime = 0, nextMouthTime = 0;
    int32_t eyeFrame = 0, mouthFrame = 0;
    int32_t baseLine = 0;
    int32_t eyesX = 0, eyesY = 0, eyesFrames = 0, eyesSpeed = 0;
    int32_t mouthX = 0, mouthY = 0, mouthFrames = 0;
    cSprite base, eyes, mouth;
    char eyesFile[kNameBytes] = {};
    char mouthFile[kNameBytes] = {};
    char partFiles[kPartCount][kNameBytes] = {};
    sStatement program[kProgramSlots] = {};
    cAnimeLayer parts;
    int32_t clip[4] = {0, 0, 800, 600}; // left, top, right, bottom
    mRainEffect::cRainTable rain;
    uint8_t rainFlag = 0;
    // A rain count above the streaks drawn per frame has been logged since the section step.
    bool rainCountLogged = false;
    uint32_t startTime = 0;
};

} // namespace mAnime
