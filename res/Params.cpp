#include "res/Params.h"

static bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void cParams::Parse(const char* text)
{
    words.clear();
    if (!text || !*text) return;

    // Exactly one blank is consumed after each word, so a text that ends in two or more
    // blanks yields a final empty word; callers of other text formats rely on that count.
    const char* p = text;
    for (;;)
    {
        while (IsBlank(*p))
            ++p;
        const char* start = p;
        while (*p && !IsBlank(*p))
            ++p;
        words.emplace_back(start, p);
        if (*p) ++p;
        if (!*p) break;
    }
}

const char* cParams::Item(int index) const
{
    if (index < 0 || index >= Count()) return "";
    return words[static_cast<size_t>(index)].c_str();
}
