#pragma once

#include "gfx/Image.h"

// A full-screen 8-bit wipe mask (type 5, 800 x 600).
class cMask
{
  public:
    cMask() = default;
    ~cMask() { Free(); }
    cMask(const cMask&) = delete;
    cMask& operator=(const cMask&) = delete;

    // Allocates the mask; the pixels are left as they come.
    bool Create();
    void Free();
    void Clear();
    // Fills the mask from "img\<name>", centred on the screen: grey and palette pictures
    // give their grey levels, colour pictures their luma, pictures with alpha their alpha.
    // The border a smaller picture leaves stays 0.
    bool Load(const char* name);

    operator sImageHeader&() { return header; }
    operator const sImageHeader&() const { return header; }

    sImageHeader header;

  private:
    uint8_t* pixelBlock = nullptr;
};
