#include "stage/Effects.h"

#include "app/Input.h"
#include "app/Window.h"
#include "gfx/Frame.h"
#include "gfx/Mask.h"
#include "gfx/WipeKernels.h"
#include "platform/Backend.h"
#include "res/Config.h"
#include "stage/Stage.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kMaxFlashes = 10;
constexpr int32_t kDefaultWipeMs = 500;
constexpr size_t kPixelCount = size_t(kScreenWidth) * kScreenHeight;

bool HaveCanvases(bool withSnapshot)
{
    return gScreenCanvas.header.pixels && gStageCanvas.header.pixels &&
           (!withSnapshot || gSnapshotCanvas.header.pixels);
}

// Pixels whose mask level lies below p / 4 take the new picture; the rest stay as they are.
void HardWipeStep(const uint8_t* mask, int32_t p)
{
    mWipeKernels::HardWipeStep(gScreenCanvas.header.pixels, gStageCanvas.header.pixels, mask, kPixelCount,
                               p / 4);
}

// A band of 256 mask levels blends from the old picture (snapshot) to the new one; levels
// at or below t are done, levels 256 or more above t have not started.
void SoftWipeStep(const uint8_t* mask, int32_t p)
{
    const int32_t diff = p - 512;
    const int32_t t = diff >= 0 ? diff / 2 : -((-diff + 1) / 2); // rounded toward minus infinity
    mWipeKernels::SoftWipeStep(gScreenCanvas.header.pixels, gStageCanvas.header.pixels,
                               gSnapshotCanvas.header.pixels, mask, kPixelCount, t);
}

} // namespace

void Flash(int32_t count, const uint8_t colour[3])
{
    if (count > kMaxFlashes) count = kMaxFlashes;
    if (count < 1) count = 1;
    // Layer commands only mark the stage for composition: compose it first, so the frames
    // between the flashes show the new picture and not the one before the command.
    UpdateStage(true);
    for (int32_t i = 0; i < count; ++i)
    {
        FillFrame(gScreenCanvas, colour);
        Present();
        CopyFrame(gScreenCanvas, gStageCanvas);
        Present();
    }
}

bool Shake(int32_t xAmplitude, int32_t yAmplitude, int32_t xRate, int32_t yRate, int32_t durationMs)
{
    if (gConfig.noEffects) return true;
    if (!HaveCanvases(false)) return false;
    // The rates are angles over the whole duration; a duration of 0 would divide by zero.
    const double duration = durationMs > 0 ? double(durationMs) : 1.0;
    // The stage is composed once, before the first frame (a layer command just before only
    // marked it); during the shake it is not recomposed, so animated layers stand still.
    UpdateStage(true);
    const uint32_t start = mPlatform::GetTicks();
    while (PumpMessages(AccelReading, false) && !Skipping())
    {
        const uint32_t t = mPlatform::GetTicks() - start;
        const int32_t dx = int32_t(std::sin(double(t) * xRate / duration) * xAmplitude);
        const int32_t dy = int32_t(std::sin(double(t) * yRate / duration) * yAmplitude);
        ShiftFrame(gScreenCanvas.header.pixels, gStageCanvas.header.pixels, dx, dy);
        Present();
        if (int64_t(t) > int64_t(durationMs)) break;
    }
    return true;
}

bool Wipe(const char* maskName, int32_t durationMs, bool soft)
{
    if (gConfig.noEffects)
    {
        // Layer commands only mark the stage for composition, so compose before showing it:
        // the new picture appears at once instead of one frame late.
        UpdateStage(true);
        CopyFrame(gScreenCanvas, gStageCanvas);
        Present();
        return true;
    }
    if (durationMs <= 0) durationMs = kDefaultWipeMs;

    // The stage canvas takes the new picture; the screen still shows the old one.
    UpdateStage(true);

    cMask mask;
    if (!HaveCanvases(soft) || !mask.Load(maskName)) return false;
    if (soft) CopyFrame(gSnapshotCanvas, gScreenCanvas);

    const uint32_t start = mPlatform::GetTicks();
    while (PumpMessages(AccelReading, false) && !Skipping())
    {
        const uint64_t elapsed = mPlatform::GetTicks() - start;
        const uint64_t p = elapsed * 1024 / uint64_t(durationMs);
        if (p > 1024) break;
        if (soft)
            SoftWipeStep(mask.header.pixels, int32_t(p));
        else
            HardWipeStep(mask.header.pixels, int32_t(p));
        Present();
    }

    CopyFrame(gScreenCanvas, gStageCanvas);
    if (soft) CopyFrame(gSnapshotCanvas, gStageCanvas);
    Present();
    return true;
}
