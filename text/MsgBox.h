// One message box: a 750 x 200 picture with the box frame, the speaker's face and the text
// typed into it, shown on the screen at the top or the bottom.
#pragma once

#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "text/Typing.h"

#include <cstdint>

// Placements of Begin.
enum eBoxPosition : int32_t
{
    BoxLower = 1,      // adv, dual (box A)
    BoxUpperDual = 2,  // dual-second (box B)
    BoxUpperMulti = 3, // multi (box A)
    BoxUpperMultiSecond = 4,
};

constexpr int32_t kBoxWidth = 750;
constexpr int32_t kBoxHeight = 200;
constexpr int32_t kFaceSide = 200;

class cMsgBox
{
  public:
    cMsgBox();
    cMsgBox(const cMsgBox&) = delete;
    cMsgBox& operator=(const cMsgBox&) = delete;

    // Prepares the box for a line: frame, face ("face_<name>.png" on white; none for an
    // empty name), overlay, pen at the start. False when name or text is missing.
    bool Begin(int32_t placement, const char* name, const char* text);
    // Types on up to the budget; true while there is more to type.
    bool Advance(int32_t budget);
    // Empties the picture (it keeps its size) and the text.
    void Clear();
    // Blends the picture onto the screen canvas at (x, y).
    void Draw();
    // Blends the part of the picture that lies on the screen rows [top, bottom).
    void DrawRows(int32_t top, int32_t bottom);
    // The screen rows that typing has drawn on since the last call, [top, bottom); top >=
    // bottom when none.
    void TakeTypedRows(int32_t& top, int32_t& bottom);

    sTypingState typing;
    cSprite image;
    cTextOut renderer;
    int32_t x = 0, y = 0;

  private:
    // The picture is cleared, all transparent: drawing it changes nothing.
    bool cleared = true;
};
