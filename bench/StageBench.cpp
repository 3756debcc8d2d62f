// Stage speed: composing a full scene onto the stage canvas against a memcpy of one frame,
// the cross-fade blend of one frame against a memcpy of three frames' bytes (the blend
// reads two frames and writes one), and one frame of the soft wipe against a memcpy of one
// frame. Each benchmark times its reference in the same run, both
// cache-hot (HotMemcpy.h), and reports the ratio as a counter ("x_memcpy"); nothing here
// fails.
#include "program/App.h"
#include "gfx/Canvas.h"
#include "gfx/Image.h"
#include "gfx/WipeKernels.h"
#include "stage/Crossfade.h"
#include "stage/Stage.h"

#include "BenchPictures.h"
#include "HotMemcpy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// An opaque background with gradients and grain.
void PaintBackground(cSprite& sprite)
{
    sprite.Create(ImageBgr, 800, 600);
    std::mt19937 rng(1);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            uint8_t* p = sprite.header.pixels + (size_t(y) * 800 + x) * 3;
            const int grain = int(rng() % 7) - 3;
            p[0] = Clamp(200 - 80.0 * y / 600 + grain);
            p[1] = Clamp(90 + 100.0 * x / 800 + grain);
            p[2] = Clamp(40 + 150.0 * y / 600 + grain);
        }
}

// Background in layer 0, characters in layers 1, 2 and 3 (left, centre, right slots).
void ComposeScene(benchmark::State& state)
{
    InitStage();
    PaintBackground(gStage.layers[0].base);
    for (int layer = 1; layer <= 3; ++layer)
    {
        PaintCharacter(gStage.layers[layer].base, 40 * layer);
        gStage.layers[layer].x = kLayerSlotX[layer] - 200;
        gStage.layers[layer].y = 0;
    }
    mBench::RunAgainstHotMemcpy(state, gStageCanvas.header.pixels, kFrameBytes, [] { ComposeStage(); });
    ShutdownStage();
}
BENCHMARK(ComposeScene)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CrossfadeFrame(benchmark::State& state, bool packed)
{
    std::vector<uint8_t> stage(kFrameBytes), snapshot(kFrameBytes), out(kFrameBytes);
    std::mt19937 rng(2);
    for (size_t i = 0; i < kFrameBytes; ++i)
    {
        stage[i] = uint8_t(rng());
        snapshot[i] = uint8_t(rng());
    }
    // The reference copies three frames' bytes, so it needs a destination of its own.
    std::vector<uint8_t> copies(kFrameBytes * 3);
    uint32_t level = 0;
    mBench::RunAgainstHotMemcpy(
        state, copies.data(), copies.size(),
        [&]
        {
            if (packed)
                CrossfadePacked(out.data(), stage.data(), snapshot.data(), kFrameBytes, level);
            else
                CrossfadeScalar(out.data(), stage.data(), snapshot.data(), kFrameBytes, level);
            level = (level + 1) & 255;
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK_CAPTURE(CrossfadeFrame, packed, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CrossfadeFrame, scalar, false)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame of the soft wipe (the step that blends the old and the new picture through the
// mask) against a memcpy of one frame, as the table puts it. The mask is a ramp from
// the left edge to the right, as the demo's; each call takes the next of 33 sweep positions
// from the wipe's start to its end, so the figure is that of a whole wipe's frames.
void SoftWipeFrame(benchmark::State& state, bool vector)
{
    std::vector<uint8_t> stage(kFrameBytes), snapshot(kFrameBytes), screen(kFrameBytes), mask(800 * 600);
    std::mt19937 rng(4);
    for (size_t i = 0; i < kFrameBytes; ++i)
    {
        stage[i] = uint8_t(rng());
        snapshot[i] = uint8_t(rng());
    }
    for (size_t y = 0; y < 600; ++y)
        for (size_t x = 0; x < 800; ++x)
            mask[y * 800 + x] = uint8_t(x * 255 / 799);
    int32_t frame = 0;
    mBench::RunAgainstHotMemcpy(
        state, screen.data(), kFrameBytes,
        [&]
        {
            const int32_t p = (frame++ % 33) * 32;
            const int32_t diff = p - 512;
            const int32_t t = diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
            if (vector)
                mWipeKernels::SoftWipeStep(screen.data(), stage.data(), snapshot.data(), mask.data(),
                                           800 * 600, t);
            else
                mWipeKernels::SoftWipeStepScalar(screen.data(), stage.data(), snapshot.data(), mask.data(),
                                                 800 * 600, t);
            benchmark::DoNotOptimize(screen.data());
        });
}
BENCHMARK_CAPTURE(SoftWipeFrame, vector, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SoftWipeFrame, scalar, false)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
