#include "text/MsgBox.h"

#include "gfx/Blit.h"
#include "res/Bytes.h"
#include "stage/Stage.h"
#include "text/WindowArt.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

constexpr int32_t kBoxX = 24;
constexpr int32_t kLowerBoxY = 380;
constexpr int32_t kUpperBoxY = 24;
constexpr int32_t kTextTop = 16;
constexpr int32_t kTextBottom = 184;

// A speaker's name becomes part of a file name; one that could reach outside the picture
// folder gets no face. The name is walked by characters: the second byte of ソ, 十, 表, 能
// or 予 is 0x5C, and belongs to its character, not a separator.
bool IsSafeFaceName(const char* name)
{
    bool afterDot = false;
    for (const char* p = name; *p;)
    {
        const size_t bytes = SjisCharBytes(p);
        if (bytes == 1 && (*p == '/' || *p == '\\')) return false;
        const bool dot = bytes == 1 && *p == '.';
        if (dot && afterDot) return false;
        afterDot = dot;
        p += bytes;
    }
    return true;
}

} // namespace

cMsgBox::cMsgBox()
{
    renderer.SetFont(FaceGothic, 28, 6, false);
}

bool cMsgBox::Begin(int32_t placement, const char* name, const char* text)
{
    typing.pauseCredit = 0;
    typing.position = 0;
    if (!name || !text) return false;
    typing.text = text;
    if (!image.header.pixels && !image.Create(ImageAbgr, kBoxWidth, kBoxHeight)) return false;
    image.Clear();
    cleared = false;
    ::Draw(image, gWindowArt.base, 0, 0);

    const bool lower = placement == BoxLower;
    x = kBoxX;
    y = lower ? kLowerBoxY : kUpperBoxY;
    const bool hasFace = name[0] != 0;
    int32_t left = 16, right = 734;
    if (hasFace)
    {
        // The face sits on white, so a missing or partly transparent picture shows white.
        cSprite canvas;
        if (canvas.Create(ImageAbgr, kFaceSide, kFaceSide))
        {
            std::memset(canvas.header.pixels, 255, size_t(kFaceSide) * kFaceSide * 4);
            if (IsSafeFaceName(name))
            {
                cSprite face;
                const std::string file = std::string("face_") + name + ".png";
                if (face.Load(file.c_str())) ::Draw(canvas, face, 0, 0);
            }
            ::Draw(image, canvas, lower ? 0 : 550, 0);
        }
        if (lower)
            left = 216;
        else
            right = 534;
    }
    ::Draw(image, lower ? gWindowArt.lowerOverlay : gWindowArt.upperOverlay, 0, 0);

    std::memcpy(renderer.colour, gWindowArt.textColour, 3);
    renderer.left = left;
    renderer.top = kTextTop;
    renderer.right = right;
    renderer.bottom = kTextBottom;
    renderer.Home();
    return true;
}

bool cMsgBox::Advance(int32_t budget)
{
    // The colour is copied again on each call, so characters typed later follow a change made
    // since Begin.
    std::memcpy(renderer.colour, gWindowArt.textColour, 3);
    return AdvanceTyping(typing, renderer, image, budget, false);
}

void cMsgBox::Clear()
{
    // A cleared picture is still all zero: only Begin draws on it.
    if (!cleared) image.Clear();
    cleared = true;
    typing.text.clear();
}

void cMsgBox::Draw()
{
    if (!cleared) ::Draw(gScreenCanvas, image, x, y);
}

void cMsgBox::DrawRows(int32_t top, int32_t bottom)
{
    if (!cleared) ::DrawRows(gScreenCanvas, image, x, y, top, bottom);
}

void cMsgBox::TakeTypedRows(int32_t& top, int32_t& bottom)
{
    renderer.TakeDrawnRows(top, bottom);
    if (top >= bottom) return;
    // Rows outside the picture were not drawn on.
    top = y + std::max(top, 0);
    bottom = y + std::min(bottom, image.header.height);
}
