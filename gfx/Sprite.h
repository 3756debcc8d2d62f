#pragma once

#include "gfx/Image.h"

// A picture loaded from "img" or created by the program to draw into.
class cSprite
{
  public:
    cSprite() = default;
    ~cSprite() { Free(); }
    cSprite(const cSprite&) = delete;
    cSprite& operator=(const cSprite&) = delete;

    // Types 3 and 4 only; all pixel bytes start at 0 (type 4: transparent black).
    bool Create(uint8_t type, int32_t width, int32_t height);
    // Loads "img\<name>". After a failure the record is empty.
    bool Load(const char* name);
    void Free();
    // Zeroes every pixel byte, keeping size and type.
    void Clear();
    // Sets every pixel to the one given (bytesPerPixel bytes, in the type's order).
    void Fill(const uint8_t* pixel);
    // Hit test for buttons and list items: palette index not 0, alpha not 0, or any
    // pixel of a type-3 image.
    bool IsOpaque(int32_t x, int32_t y) const;

    operator sImageHeader&() { return header; }
    operator const sImageHeader&() const { return header; }

    sImageHeader header;

    // Which picture the record holds: a number of its own for every Create, Load and Free,
    // never reused, so a holder can tell a replaced picture from the one it last saw.
    uint64_t Generation() const { return generation; }

  private:
    uint64_t generation = 0;
    uint8_t* paletteBlock = nullptr;
    uint8_t* pixelBlock = nullptr;
};
