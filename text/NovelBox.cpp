/*
 * Gathers text lines on one sheet laid over the screen canvas. Begin draws a name and its opening
 * bracket at once but leaves the text to repeated Advance calls. The renderer's pen carries on
 * from line to line until Clear closes the sheet, whose pixels stay allocated for the next page.
 */
#include "text/NovelBox.h"

#include "app/Input.h"
#include "gfx/Blit.h"
#include "stage/Stage.h"

#include <algorithm>

namespace
{

// The name and its opening bracket hang this far into the margin.
constexpr int32_t kNameHang = 22;
// The hex escape ends at 'u', no hex digit, so the letter itself is the second Shift-JIS byte,
// 0x75.
const char* const OpenBracket = "\x81u";  // 「
const char* const CloseBracket = "\x81v"; // 」

} // namespace

bool cNovelBox::Begin(const char* name, const char* text)
{
    typing.pauseCredit = 0;
    typing.position = 0;
    if (!name || !text) return false;
    if (!open)
    {
        // The sheet of the last page is reused: a page break only starts it over.
        if (!page.header.pixels && !page.Create(ImageAbgr, kPageWidth, kPageHeight)) return false;
        // Half-transparent black: the stage shows darkened through the sheet.
        const uint8_t sheet[4] = {127, 0, 0, 0};
        page.Fill(sheet);
        renderer.Home();
        // Set only once the sheet exists, so after a failed Create the next Begin tries again.
        open = true;
    }
    typing.text = text;
    if (name[0])
    {
        typing.text += CloseBracket;
        // Vertical text runs along y, so the hang shifts y there: from 40 to 18 at the margin.
        int32_t& along = renderer.vertical ? renderer.y : renderer.x;
        along -= kNameHang;
        renderer.DrawString(page, name, false);
        renderer.NewLine();
        int32_t& again = renderer.vertical ? renderer.y : renderer.x;
        again -= kNameHang;
        renderer.DrawString(page, OpenBracket, false);
    }
    return true;
}

bool cNovelBox::Advance(int32_t budget)
{
    return AdvanceTyping(typing, renderer, page, budget, true);
}

void cNovelBox::Clear()
{
    open = false;
    renderer.Home();
    typing.text.clear();
}

void cNovelBox::Draw()
{
    if (open) ::Draw(gScreenCanvas, page, 0, 0);
}

void cNovelBox::DrawRows(int32_t top, int32_t bottom)
{
    if (open) ::DrawRows(gScreenCanvas, page, 0, 0, top, bottom);
}

void cNovelBox::TakeTypedRows(int32_t& top, int32_t& bottom)
{
    renderer.TakeDrawnRows(top, bottom);
    // Drawn rows may pass the sheet's edge: 470 to 490 becomes 470 to 480.
    top = std::max(top, 0);
    bottom = std::min(bottom, page.header.height);
}

void cNovelBox::Setup(bool vertical)
{
    autoIcon.Load("sys_state_auto.png");
    skipIcon.Load("sys_state_skip.png");
    renderer.vertical = vertical ? 1 : 0;
    renderer.SetFont(vertical ? FaceGothicVertical : FaceGothic, 22, 6, vertical);
    renderer.left = 40;
    renderer.top = 40;
    renderer.right = 600;
    renderer.bottom = 440;
    renderer.colour[0] = renderer.colour[1] = renderer.colour[2] = 255;
}

void cNovelBox::DrawStateIcons()
{
    // Both icons share one corner; with both states on, the auto icon is drawn last, on top.
    if (Skipping()) DrawAnchored(gScreenCanvas, skipIcon, kPageWidth, kPageHeight, kAnchorBottomRight);
    if (AutoMode()) DrawAnchored(gScreenCanvas, autoIcon, kPageWidth, kPageHeight, kAnchorBottomRight);
}
