#include "res/GameText.h"

#include "platform/Text.h"
#include "res/Log.h"

#include <cstring>

namespace
{
// The full-width question mark that stands in for a character Shift-JIS lacks.
constexpr char kStandIn[] = "\x81\x48"; // ？

// Length of the UTF-8 character at text[at], or 1 for a byte that begins none (which is
// then a character of its own, and gets the stand-in).
size_t CharacterLength(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (at + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

// One line (no line end, no NUL) in Shift-JIS; false when a character had to be replaced.
bool ConvertLine(std::string_view line, std::string& out)
{
    const std::string utf8(line);
    std::string sjis;
    // The whole line at once is the common case; only a line that fails goes by character.
    if (mPlatform::Utf8ToSjis(utf8.c_str(), sjis))
    {
        out += sjis;
        return true;
    }
    for (size_t at = 0; at < line.size();)
    {
        const size_t length = CharacterLength(line, at);
        const std::string one(line.substr(at, length));
        if (length > 1 || static_cast<unsigned char>(one[0]) < 0x80)
        {
            if (mPlatform::Utf8ToSjis(one.c_str(), sjis))
            {
                out += sjis;
                at += length;
                continue;
            }
        }
        out += kStandIn;
        at += length;
    }
    return false;
}
} // namespace

bool HasUtf8Mark(std::string_view bytes)
{
    return bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

std::string Utf8TextToSjis(std::string_view utf8, const char* label, std::vector<uint32_t>* unmapped)
{
    utf8 = utf8.substr(0, std::min(utf8.size(), utf8.find('\0')));
    // Every line end as CR LF; a text with no character Shift-JIS lacks then converts in one
    // call, and only one that has such a character is gone through line by line.
    std::string lines;
    lines.reserve(utf8.size() + utf8.size() / 16);
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        if (utf8[i] != '\r' && utf8[i] != '\n')
        {
            lines += utf8[i];
            continue;
        }
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        lines += "\r\n";
    }
    std::string whole;
    if (mPlatform::Utf8ToSjis(lines.c_str(), whole)) return whole;

    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    unsigned lineNumber = 1;
    size_t at = 0;
    while (at < utf8.size())
    {
        size_t end = utf8.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = utf8.size();
        if (!ConvertLine(utf8.substr(at, end - at), out))
        {
            if (unmapped)
                unmapped->push_back(lineNumber);
            else
                LogMessage(
                    "%s:%u: "
                    "Shift-JIS\x82\xC9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xF0\x81u\x81H\x81v\x82\xC9\x82\xB5"
                    "\x82\xDC\x82\xB5\x82\xBD",
                    label ? label : "", lineNumber); // Shift-JISにない文字を「？」にしました
        }
        if (end == utf8.size()) break;
        // CR LF, a lone LF and a lone CR each end one line.
        at = end + 1;
        if (utf8[end] == '\r' && at < utf8.size() && utf8[at] == '\n') ++at;
        out += "\r\n";
        ++lineNumber;
    }
    return out;
}
