// The headless backend with a window onto presentation: probe sees every presented frame
// and the virtual clock at that moment, before the backend keeps the frame.
#pragma once

#include "platform/headless/Headless.h"

#include <cstdint>
#include <functional>

class cProbeBackend : public mPlatform::cHeadlessBackend
{
  public:
    void PresentFrame(const uint8_t* bgr, int width, int height, int pitch) override
    {
        if (probe) probe(bgr, GetTicks());
        cHeadlessBackend::PresentFrame(bgr, width, height, pitch);
    }
    std::function<void(const uint8_t* frame, uint32_t now)> probe;
};
