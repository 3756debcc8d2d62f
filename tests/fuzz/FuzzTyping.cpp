// Typing and text markup alone, without frames: the first byte picks the face (horizontal or
// vertical, with or without shadow), the budget and whether the line ends the page's line;
// the rest is typed with real glyphs into a box-sized picture, in one go or frame by frame.
#include "FuzzSupport.h"

#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "text/Typing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cSprite image;
    static cTextOut renderers[4];
    static bool ready = false;
    if (!ready)
    {
        mFuzz::Setup();
        image.Create(ImageAbgr, 752, 200);
        renderers[0].SetFont(FaceGothic, 28, 6, false);
        renderers[1].SetFont(FaceGothic, 28, 6, true);
        renderers[2].SetFont(FaceMinchoVertical, 24, 8, false);
        renderers[3].SetFont(FaceMincho, 40, 0, true);
        ready = true;
    }
    if (size < 1) return 0;
    cTextOut& renderer = renderers[data[0] & 3];
    renderer.left = 16;
    renderer.top = 16;
    renderer.right = 734;
    renderer.bottom = 184;
    renderer.large = 0;
    renderer.Home();
    image.Clear();

    sTypingState state;
    state.text = mFuzz::Text(data + 1, size - 1);
    const bool newLineAtEnd = (data[0] & 4) != 0;
    if (data[0] & 8)
    {
        AdvanceTyping(state, renderer, image, kFullBudget, newLineAtEnd);
        return 0;
    }
    // Frame by frame: a few bytes more each time, as the clock allows.
    const int32_t step = 1 + (data[0] >> 4);
    for (int32_t budget = step; budget < 4096 && AdvanceTyping(state, renderer, image, budget, newLineAtEnd);
         budget += step)
    {
    }
    return 0;
}
