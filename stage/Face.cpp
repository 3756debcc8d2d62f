// Faces of animated layers: eyes that blink at random intervals and the speaker's mouth
// that moves while a voice plays. Frames are drawn into the base picture itself, which
// keeps the frame drawn last.
#include "stage/Anime.h"

#include "gfx/Blit.h"
#include "platform/Backend.h"
#include "sound/Sound.h"
#include "stage/Stage.h"

#include <cstring>

namespace
{

constexpr uint32_t kMouthStepMs = 150;
constexpr int32_t kBlinkPauseRange = 60000;
constexpr int32_t kFirstBlinkMs = 10000;

bool (*gVoiceQuery)() = nullptr;

bool VoicePlaying()
{
    return gVoiceQuery ? gVoiceQuery() : IsVoicePlaying();
}

bool IsLayer(int32_t layer)
{
    return layer >= 0 && layer < kLayerCount;
}

// "now is later than time" on the wrapping millisecond counter.
bool IsAfter(uint32_t now, uint32_t time)
{
    return int32_t(now - time) > 0;
}

// Draws frame number frame of a strip of frames stacked top to bottom into the base.
void DrawStripFrame(cSprite& base, const cSprite& strip, int32_t frames, int32_t frame, int32_t x, int32_t y)
{
    if (!base.header.pixels || !strip.header.pixels || frames < 1) return;
    const int32_t height = strip.header.height / frames;
    DrawRect(base, strip, x, y, strip.header.width, height, 0, frame * height);
}

// The counter brought into 0 .. frames - 1.
int32_t FrameOf(int32_t counter, int32_t frames)
{
    const int32_t frame = counter % frames;
    return frame < 0 ? frame + frames : frame;
}

} // namespace

void SetVoiceQueryForTests(bool (*query)())
{
    gVoiceQuery = query;
}

void PutFaceAtRest(int32_t layer)
{
    if (!IsLayer(layer)) return;
    mAnime::cAnimeData& data = gStage.layers[layer];
    if (data.eyesFrames != 0)
        DrawStripFrame(data.base, data.eyes, data.eyesFrames, 0, data.eyesX, data.eyesY);
    if (data.mouthFrames != 0)
        DrawStripFrame(data.base, data.mouth, data.mouthFrames, 0, data.mouthX, data.mouthY);
    if (data.eyesSpeed < 1) data.eyesSpeed = 1;
    data.nextBlinkTime = mPlatform::GetTicks() + uint32_t(kFirstBlinkMs / data.eyesSpeed);
    data.eyeFrame = 0;
    data.mouthFrame = 0;
}

void SetSpeaker(const char* name)
{
    if (!name) return;
    gStage.speakerLayer = 0;
    for (int32_t i = 0; i < kLayerCount; ++i)
    {
        if (std::strcmp(gStage.layers[i].faceName, name) == 0)
        {
            gStage.speakerLayer = i + 1;
            return;
        }
    }
}

void BlinkTick(int32_t layer)
{
    if (!IsLayer(layer)) return;
    mAnime::cAnimeData& data = gStage.layers[layer];
    if (data.eyesFrames == 0 || data.eyesSpeed == 0) return;
    // A blink in progress shows one frame per tick until the counter wraps to 0.
    if (data.eyeFrame != 0)
    {
        data.eyeFrame = int32_t(uint32_t(data.eyeFrame) + 1u);
        return;
    }
    const uint32_t now = mPlatform::GetTicks();
    if (!IsAfter(now, data.nextBlinkTime)) return;
    data.eyeFrame = 1;
    data.nextBlinkTime = now + uint32_t((AnimeRandom() % kBlinkPauseRange) / data.eyesSpeed);
}

void MouthTick(int32_t layer)
{
    if (!IsLayer(layer)) return;
    mAnime::cAnimeData& data = gStage.layers[layer];
    const uint32_t now = mPlatform::GetTicks();
    if (!IsAfter(now, data.nextMouthTime)) return;
    data.mouthFrame = int32_t(uint32_t(data.mouthFrame) + 1u);
    data.nextMouthTime = now + kMouthStepMs;
}

void DrawFaceFrames(int32_t layer)
{
    if (!IsLayer(layer)) return;
    mAnime::cAnimeData& data = gStage.layers[layer];
    if (data.eyesFrames >= 1 && data.eyes.header.pixels)
    {
        data.eyeFrame = FrameOf(data.eyeFrame, data.eyesFrames);
        DrawStripFrame(data.base, data.eyes, data.eyesFrames, data.eyeFrame, data.eyesX, data.eyesY);
    }
    if (data.mouthFrames >= 1 && data.mouth.header.pixels)
    {
        data.mouthFrame = FrameOf(data.mouthFrame, data.mouthFrames);
        // Every mouth shows its frame while a voice plays; only the speaker's counter moves.
        const int32_t frame = VoicePlaying() ? data.mouthFrame : 0;
        DrawStripFrame(data.base, data.mouth, data.mouthFrames, frame, data.mouthX, data.mouthY);
    }
}
