// The animation of a stage layer loaded from a ".img" definition: its sections, its
// program of statements, its face (blinking eyes, speaking mouth) and its weather. The
// stage calls these at fixed points of its layer operations and of every frame.
#pragma once

#include <cstdint>

constexpr int32_t kProgramRegisters = 27;
constexpr int32_t kRegisterX = 23;
constexpr int32_t kRegisterY = 24;

// Statement kinds of a compiled program; 0 is an empty slot.
enum eStatementKind : uint8_t
{
    kStatementEmpty = 0,
    kStatementAssign = 1,
    kStatementDraw = 2,
    kStatementClip = 3,
    kStatementAdd = 4,
    kStatementSub = 5,
    kStatementMul = 6,
    kStatementDiv = 7,
    kStatementMod = 8,
    kStatementMax = 9,
    kStatementMin = 10,
    kStatementRange = 11,
    kStatementMove = 12,
    kStatementSin = 13,
    kStatementRain = 14,
    kStatementHotaru = 15,
};

// Reads the layer's definition for one section: face keys, part image names, statements
// and "ResetTimer" lines, then loads the images and puts the face at rest. Always stores
// the section number. False only when the section holds more than 100 statements: parsing
// stops there and no image is loaded for this choice.
bool ParseSection(int32_t layer, int32_t section);
// Runs the layer's 100 statement slots once, in order, elapsedMs after its time base; x
// and y place its part drawings. Registers start at 0 and hold the results afterwards.
void RunProgram(int32_t layer, uint32_t elapsedMs, int32_t x, int32_t y,
                int32_t registers[kProgramRegisters]);

// The face steps of a section choice: frame 0 of the eyes and of the mouth drawn into the
// base, a blink rate of at least 1, the first blink 10000 / rate ms from now.
void PutFaceAtRest(int32_t layer);
// The layer whose face name equals name byte for byte becomes the speaker; null changes
// nothing.
void SetSpeaker(const char* name);
// One blink step of a layer (the stage runs it every 20 ms for every layer).
void BlinkTick(int32_t layer);
// One mouth step of the speaker layer (the stage runs it every frame).
void MouthTick(int32_t layer);
// Draws the current eye and mouth frames into the layer's base picture.
void DrawFaceFrames(int32_t layer);
// Rain splashes of the layer at its drawing position, inside its clip rectangle.
void DrawSplashes(int32_t layer, int32_t x, int32_t y);

// The 31-bit pseudo-random source of blinks and rain, x' = x * 1103515245 + 12345 (mod 2^31):
// 0 .. 0x7FFFFFFF. Inline, as rain draws several numbers for every streak and splash.
extern uint32_t gAnimeRandomState;
inline int32_t AnimeRandom()
{
    gAnimeRandomState = (gAnimeRandomState * 1103515245u + 12345u) & 0x7FFFFFFFu;
    return int32_t(gAnimeRandomState);
}
void SeedAnimeRandom(uint32_t seed);

// Tests stand in for the voice channel: while query is set the face asks it whether a
// voice is playing; null goes back to the sound channels.
void SetVoiceQueryForTests(bool (*query)());
