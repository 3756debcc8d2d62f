// The novel page: a darkened 640 x 480 sheet over the stage on which the lines of a page
// accumulate, written across (novel) or down (novel2), until a page break.
#pragma once

#include "gfx/Sprite.h"
#include "gfx/TextOut.h"
#include "text/Typing.h"

#include <cstdint>

constexpr int32_t kPageWidth = 640;
constexpr int32_t kPageHeight = 480;

class cNovelBox
{
  public:
    cNovelBox() = default;
    cNovelBox(const cNovelBox&) = delete;
    cNovelBox& operator=(const cNovelBox&) = delete;

    // Adds a line to the page (creating the page when there is none); a name is written
    // hanging in the margin before an opening bracket, and the text gets the closing one.
    bool Begin(const char* name, const char* text);
    bool Advance(int32_t budget);
    // The page break: the sheet goes, the pen returns home.
    void Clear();
    // True while a page is on the sheet (from its first line to the page break).
    bool Open() const { return open; }
    void Draw();
    // Blends the part of the sheet that lies on the screen rows [top, bottom).
    void DrawRows(int32_t top, int32_t bottom);
    // The screen rows that typing and the names have drawn on since the last call, [top,
    // bottom); top >= bottom when none.
    void TakeTypedRows(int32_t& top, int32_t& bottom);
    // Entering novel (false) or novel2 (true): font, rectangle, colour and the state icons.
    void Setup(bool vertical);
    // The auto and skip icons at the sheet's bottom-right corner.
    void DrawStateIcons();

    sTypingState typing;
    cSprite page;
    cTextOut renderer;
    cSprite autoIcon, skipIcon;

  private:
    bool open = false;
};
