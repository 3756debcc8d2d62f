// Typing a text line into a surface: the markup bytes and the budget of bytes that the
// time elapsed so far allows to be shown.
#pragma once

#include "gfx/Image.h"

#include <cstdint>
#include <string>

class cTextOut;

// Markup recognised at the start of a character.
constexpr char kMarkNewLine = '/';
constexpr char kMarkPause = '@';
constexpr char kMarkLargeOn = '[';
constexpr char kMarkLargeOff = ']';

// The part of a line still to type, and how far typing has got.
struct sTypingState
{
    std::string text;
    int32_t pauseCredit = 0;
    int32_t position = 0;
};

// Draws characters of the line while position < budget + pause credit (the budget is the
// total for the line so far, lowered within the call by every byte drawn). True while the
// line has more to type; false once it is done (the text is emptied then). newLineAtEnd:
// the novel page starts its next line afresh when a line is done.
bool AdvanceTyping(sTypingState& state, cTextOut& renderer, sImageHeader& image, int32_t budget,
                   bool newLineAtEnd);

// The typing budget of a frame: (now - start) x factor / 100 bytes, factor = textSpeed + 1
// and at least 1; 65535 once that many bytes or more are allowed.
int32_t TypingBudget(uint32_t now, uint32_t start, int32_t textSpeed);

// Everything at once (skipping, or a click during typing).
constexpr int32_t kFullBudget = 65535;
