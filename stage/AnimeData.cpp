/*
 * Brings a used layer back to an empty one: HasProgram turns false and the images are released,
 * while the clip rectangle, colour bytes and start time keep their values.
 */
#include "stage/AnimeData.h"

#include <cstring>

void mAnime::cAnimeData::Reset()
{
    name[0] = 0;
    faceName[0] = 0;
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
    eyesFile[0] = 0;
    mouthFile[0] = 0;
    std::memset(partFiles, 0, sizeof(partFiles));
    rain.Clear();
    rainFlag = 0;
}
