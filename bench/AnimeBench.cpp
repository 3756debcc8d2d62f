// Animated stage speed: three characters that blink (one of them speaking) and sway by
// their programs, over a layer of rain with splashes on its roofs, brought up to date as
// every frame loop does it (timers, programs, composition), a frame of 16 ms at a time.
// Against a memcpy of one frame into the same stage canvas, cache-hot (HotMemcpy.h).
#include "BenchPictures.h"
#include "HotMemcpy.h"
#include "gfx/Canvas.h"
#include "gfx/Frame.h"
#include "gfx/Image.h"
#include "platform/headless/Headless.h"
#include "res/Config.h"
#include "stage/Anime.h"
#include "stage/Rain.h"
#include "stage/Stage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

void PaintOpaque(cSprite& sprite, int32_t width, int32_t height, uint32_t seed)
{
    sprite.Create(ImageBgr, width, height);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < size_t(width) * height * 3; ++i)
        sprite.header.pixels[i] = uint8_t(60 + rng() % 120);
}

// An opaque strip of frames stacked top to bottom.
void PaintStrip(cSprite& sprite, int32_t width, int32_t frameHeight, int32_t frames)
{
    sprite.Create(ImageAbgr, width, frameHeight * frames);
    for (int32_t y = 0; y < frameHeight * frames; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = sprite.header.pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = p[2] = p[3] = uint8_t(40 * (y / frameHeight) + x);
        }
}

mAnime::sStatement Statement(uint8_t kind, char target, int32_t a, int32_t b = 0, int32_t c = 0)
{
    mAnime::sStatement s;
    s.kind = kind;
    s.target = target;
    s.a.value = a;
    s.b.value = b;
    s.c.value = c;
    return s;
}

void BuildScene()
{
    InitStage();
    PaintOpaque(gStage.layers[0].base, 800, 600, 1);

    // Layer 6 lies just in front of the background: roofs in the lower half, rain over all.
    mAnime::cAnimeData& rain = gStage.layers[6];
    rain.base.Create(ImageAbgr, 800, 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 800; ++x)
            if (y >= 40 + (x / 100) * 20 % 120)
            {
                uint8_t* p = rain.base.header.pixels + (size_t(y) * 800 + size_t(x)) * 4;
                p[0] = 255;
                p[1] = p[2] = p[3] = 40;
            }
    rain.y = 300;
    rain.program[0] = Statement(kStatementRain, 0, 40, 3);
    rain.rainFlag = 1;
    mRainEffect::BuildSplashPoints(rain.rain, rain.base);

    for (int layer = 1; layer <= 3; ++layer)
    {
        mAnime::cAnimeData& data = gStage.layers[layer];
        PaintCharacter(data.base, 40 * layer);
        data.x = kLayerSlotX[layer] - 200;
        data.program[0] = Statement(kStatementSin, 'X', 20 + layer, 6);
        PaintStrip(data.eyes, 64, 16, 3);
        PaintStrip(data.mouth, 24, 12, 2);
        data.eyesX = 168, data.eyesY = 106, data.eyesFrames = 3, data.eyesSpeed = 30;
        data.mouthX = 188, data.mouthY = 150, data.mouthFrames = 2;
        data.faceName[0] = char('0' + layer);
        PutFaceAtRest(layer);
    }
}

void AnimatedScene(benchmark::State& state)
{
    mPlatform::cHeadlessBackend backend;
    mPlatform::SetBackend(&backend);
    backend.SetClock(1000);
    gConfig.noAnimation = 0;
    SetVoiceQueryForTests([] { return true; });
    BuildScene();
    SetSpeaker("2");

    mBench::RunAgainstHotMemcpy(state, gStageCanvas.header.pixels, kFrameBytes,
                                [&backend]
                                {
                                    backend.Advance(16);
                                    UpdateStage(true);
                                });

    SetVoiceQueryForTests(nullptr);
    ShutdownStage();
    mPlatform::SetBackend(nullptr);
}
BENCHMARK(AnimatedScene)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
