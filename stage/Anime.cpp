// The animation hooks in their plain form: a section choice only records its number, and
// layers have no program, face timers or weather. A definition's contents are read by the
// animation interpreter, which replaces these.
#include "stage/Anime.h"

#include "stage/Stage.h"

#include <cstring>

bool ParseSection(int32_t layer, int32_t section)
{
    if (layer < 0 || layer >= kLayerCount) return false;
    gStage.layers[layer].section = section;
    return true;
}

void RunProgram(int32_t layer, uint32_t elapsedMs, int32_t x, int32_t y, int32_t registers[kProgramRegisters])
{
}

void SetSpeaker(const char* name)
{
    if (!name) return;
    gStage.speakerLayer = 0;
    for (int32_t i = 0; i < kLayerCount; ++i)
    {
        if (std::strcmp(gStage.layers[i].faceName, name) == 0)
        {
            gStage.speakerLayer = i + 1;
            return;
        }
    }
}

void BlinkTick(int32_t layer) {}
void MouthTick(int32_t layer) {}
void DrawFaceFrames(int32_t layer) {}
void DrawSplashes(int32_t layer, int32_t x, int32_t y) {}
