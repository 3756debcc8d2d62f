/*
 * Turns elapsed time into a number of bytes and types a line up to it. TypingBudget gives the
 * total allowed since the line began, and AdvanceTyping resumes from the saved position each
 * frame, so a late frame catches up by itself.
 */
#include "text/Typing.h"

#include "gfx/TextOut.h"
#include "res/Bytes.h"

bool AdvanceTyping(sTypingState& state, cTextOut& renderer, sImageHeader& image, int32_t budget,
                   bool newLineAtEnd)
{
    if (state.text.empty()) return false;
    int32_t position = state.position;
    int32_t credit = state.pauseCredit;
    const int32_t length = int32_t(state.text.size());
    const char* text = state.text.c_str();
    // A drawn byte raises position and lowers budget, so one call covers about half the gap:
    // budget 10 from position 0 draws five single-byte characters, and later frames close in on
    // the rest.
    while (int64_t(position) < int64_t(budget) + credit)
    {
        if (position >= length || text[position] == 0)
        {
            if (newLineAtEnd) renderer.NewLine();
            state.text.clear();
            state.position = position;
            state.pauseCredit = credit;
            return false;
        }
        const char c = text[position++];
        switch (c)
        {
        case kMarkNewLine:
            renderer.NewLine();
            // Position has moved over the mark by one; the added credit makes it free.
            ++credit;
            break;
        case kMarkPause:
            // A pause costs the time of ten bytes.
            credit -= 9;
            break;
        case kMarkLargeOn:
            renderer.large = 1;
            ++credit;
            break;
        case kMarkLargeOff:
            renderer.large = 0;
            ++credit;
            break;
        default:
            renderer.DrawChar(image, text + position - 1, true);
            if (IsSjisLeadByte(uint8_t(c)))
            {
                // Skips the second byte, which may equal '@', '[' or ']' and must not be read as
                // markup.
                ++position;
                budget -= 2;
            }
            else
                budget -= 1;
            break;
        }
    }
    state.position = position;
    state.pauseCredit = credit;
    return true;
}

int32_t TypingBudget(uint32_t now, uint32_t start, int32_t textSpeed)
{
    const int64_t speed = int64_t(textSpeed) + 1;
    const uint64_t factor = speed < 1 ? 1 : uint64_t(speed);
    // Speed 4 after 200 ms gives 200 x 5 / 100 = 10 bytes. The product is formed in 64 bits, where
    // it cannot overflow.
    const uint64_t budget = uint64_t(uint32_t(now - start)) * factor / 100;
    return budget > uint64_t(kFullBudget) ? kFullBudget : int32_t(budget);
}
