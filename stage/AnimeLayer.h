// The part images of one animated stage layer: "Img0" .. "Img9" of its definition.
#pragma once

#include "gfx/Sprite.h"

namespace mAnime
{

constexpr int32_t kPartCount = 10;

class cAnimeLayer
{
  public:
    cAnimeLayer() = default;
    cAnimeLayer(const cAnimeLayer&) = delete;
    cAnimeLayer& operator=(const cAnimeLayer&) = delete;

    void Free()
    {
        for (cSprite& part : parts)
            part.Free();
    }

    cSprite parts[kPartCount];
};

} // namespace mAnime
