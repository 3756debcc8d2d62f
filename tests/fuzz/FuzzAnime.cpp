// Animation definitions: the first byte chooses the section (0 to 3), the rest is the
// definition of an animated layer. The section is parsed, then the layer's program runs for
// 300 frames a twentieth of a second apart, with the face timers ticking and a speaker set;
// the stage is composed with the layer once, a second in. The other frames run the program
// against a stage without pixels: every statement is evaluated, the drawing statements find
// nothing to draw on (so that a heavy rain, 640,000 pixel writes a frame, is drawn once).
#include "FuzzSupport.h"

#include "gfx/Frame.h"
#include "gfx/PngWriter.h"
#include "stage/Anime.h"
#include "stage/Stage.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

// A 12 x 12 picture with a transparent-looking dark column, under the names the demo's
// definitions use and a short one for made-up definitions.
void PutPictures()
{
    static const std::string png = []
    {
        std::vector<uint8_t> bgr(12 * 12 * 3);
        for (size_t i = 0; i < bgr.size(); ++i)
            bgr[i] = uint8_t(i * 37);
        return EncodePng(bgr.data(), 12, 12, 12 * 3);
    }();
    for (const char* name : {"b.png", "balloon.png", "ch_girl.png", "roofs.png", "ch_girl_eyes.png",
                             "ch_girl_mouth.png", "p.png"})
        mFuzz::PutData(std::string("img/") + name, png);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGameWithStage();
    ResetStage();
    SeedAnimeRandom(1);
    PutPictures();
    const int32_t section = size > 0 ? data[0] % 4 : 0;
    mFuzz::PutData("anime/f.img", size > 0 ? mFuzz::Bytes(data + 1, size - 1) : std::string());

    mPlatform::cHeadlessBackend& backend = mFuzz::Backend();
    backend.SetClock(1000);
    const int32_t layer = 1 + (section & 1) * 2;
    if (!LoadLayer(layer, "f.img")) return 0;
    SelectSection(layer, section);
    SetSpeaker(gStage.layers[layer].faceName);

    const uint32_t drawnAt[] = {1000};
    size_t nextDrawn = 0;
    for (uint32_t frame = 0; frame < 300; ++frame)
    {
        const uint32_t t = frame * 50;
        while (nextDrawn < std::size(drawnAt) && drawnAt[nextDrawn] <= t)
        {
            backend.SetClock(1000 + drawnAt[nextDrawn++]);
            UpdateStage(true);
        }
        backend.SetClock(1000 + t);
        int32_t registers[kProgramRegisters] = {};
        uint8_t* pixels = std::exchange(gStageCanvas.header.pixels, nullptr);
        RunProgram(layer, t, gStage.layers[layer].x, gStage.layers[layer].y, registers);
        gStageCanvas.header.pixels = pixels;
        MouthTick(layer);
        BlinkTick(layer);
    }
    ClearLayer(layer);
    return 0;
}
