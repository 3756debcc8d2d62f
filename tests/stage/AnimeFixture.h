// Animated layers on the headless stage: definition files written into "data/anime", RGBA
// pictures for face strips, and a program run that hands back the registers.
#pragma once

#include "stage/Anime.h"
#include "stage/StageFixture.h"

#include <array>
#include <functional>
#include <string>

class cAnimeFixture : public cStageFixture
{
  protected:
    void SetUp() override
    {
        cStageFixture::SetUp();
        SeedAnimeRandom(12345);
    }

    // "data/anime/<name>" from lines joined by carriage return and line feed.
    void WriteDefinition(const std::string& name, const std::string& lines)
    {
        std::string text;
        for (char c : lines)
        {
            if (c == '\n') text += '\r';
            text += c;
        }
        temp.Write("data/anime/" + name, text);
    }

    // An RGBA picture whose pixel (x, y) is colour(x, y) as red, green, blue, alpha.
    void WriteRgba(const std::string& name, uint32_t width, uint32_t height,
                   const std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)>& colour)
    {
        WriteRgbaFile(name + ".png", width, height, colour);
    }

    // Writes the definition and shows section of it in layer.
    bool Show(int32_t layer, const std::string& lines, int32_t section = 0)
    {
        WriteDefinition("test.img", lines);
        if (!LoadLayer(layer, "test.img")) return false;
        return SelectSection(layer, section);
    }

    // Registers after the program of layer ran elapsedMs after its time base, at (0, 0).
    static std::array<int32_t, kProgramRegisters> Run(int32_t layer, uint32_t elapsedMs)
    {
        std::array<int32_t, kProgramRegisters> registers{};
        RunProgram(layer, elapsedMs, 0, 0, registers.data());
        return registers;
    }
    static int32_t Reg(const std::array<int32_t, kProgramRegisters>& registers, char letter)
    {
        return registers[size_t(letter - 'A')];
    }
};
