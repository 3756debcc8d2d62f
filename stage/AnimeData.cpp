#include "stage/AnimeData.h"

#include <cstring>

void mAnime::cAnimeData::Reset()
{
    // Whole fields: a name is stored with its field, and a shorter one must not show the
    // tail of the last.
    std::memset(name, 0, sizeof(name));
    std::memset(faceName, 0, sizeof(faceName));
    section = 0;
    baseLine = 0;
    x = y = 0;
    eyesX = eyesY = eyesFrames = eyesSpeed = 0;
    mouthX = mouthY = mouthFrames = 0;
    colourFlag = 0;
    definition.Clear();
    for (sStatement& statement : program)
        statement = sStatement{};
    base.Free();
    eyes.Free();
    mouth.Free();
    parts.Free();
    std::memset(eyesFile, 0, sizeof(eyesFile));
    std::memset(mouthFile, 0, sizeof(mouthFile));
    std::memset(partFiles, 0, sizeof(partFiles));
    rain.Clear();
    rainFlag = 0;
}
