// The script lint's findings about the bytes of a text file: line ends that are LF only, bytes
// that break Shift-JIS, and lines too long for the interpreter to read whole.
#include "script/Linter.h"

#include "res/Bytes.h"

#include <cstdio>

namespace mLint
{

namespace
{

// The interpreter reads a line into 1000 bytes; the lint reports lines past this length.
constexpr size_t kLongLine = 998;

// The first byte that breaks Shift-JIS in text, or npos: single bytes 0x00-0x7F and
// 0xA1-0xDF, lead bytes 0x81-0x9F and 0xE0-0xFC followed by 0x40-0x7E or 0x80-0xFC.
size_t BadSjisAt(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!IsSjisLeadByte(b)) return i;
        if (i + 1 >= text.size()) return i;
        const uint8_t t = static_cast<uint8_t>(text[i + 1]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return i;
        ++i;
    }
    return std::string::npos;
}

} // namespace

void cLinter::CheckBytes(const sTextFile& file)
{
    if (file.lfOnlyLine != 0)
        Report(
            static_cast<size_t>(file.lfOnlyLine - 1), true,
            "line ends are LF only; lines end only at CR (CR LF), so the text after it runs into this line");
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        const size_t bad = BadSjisAt(line);
        if (bad != std::string::npos)
        {
            char message[96];
            std::snprintf(message, sizeof(message), "byte 0x%02X at column %zu is not valid Shift-JIS",
                          static_cast<uint8_t>(line[bad]), bad + 1);
            Report(i, false, message);
        }
        if (line.size() > kLongLine)
            Report(i, true,
                   "line is " + std::to_string(line.size()) +
                       " bytes long; lines over 998 bytes are cut when read");
    }
}

} // namespace mLint
