#pragma once

#include "gfx/Image.h"

// A full-screen 24-bit image (type 3, 800 x 600).
class cCanvas
{
  public:
    cCanvas() = default;
    ~cCanvas() { Free(); }
    cCanvas(const cCanvas&) = delete;
    cCanvas& operator=(const cCanvas&) = delete;

    // Allocates the frame; the pixels are left as they come.
    bool Create();
    void Free();

    operator sImageHeader&() { return header; }
    operator const sImageHeader&() const { return header; }

    sImageHeader header;

  private:
    uint8_t* pixelBlock = nullptr;
};
