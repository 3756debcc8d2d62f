#include "res/TextBuf.h"

#include "res/File.h"
#include "res/GameText.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Cuts the blanks at the end of the line that ends just before end.
void TrimEnd(char* line, char* end)
{
    while (end > line && IsBlank(end[-1]))
        *--end = 0;
}
} // namespace

bool cTextBuf::Load(const char* folder, const char* name)
{
    Clear();
    cFile file;
    if (!file.Open(folder, name) || !file.FitsWhole(kMaxWholeText)) return false;

    // One allocation for the whole text and its NUL, rounded up to 8 bytes. It starts out
    // zeroed so a file that turns out shorter than its size ends at the bytes it had.
    const uint32_t size = file.size;
    size_t bytes = (static_cast<size_t>(size) + 1 + 7) & ~static_cast<size_t>(7);
    text = new (std::nothrow) char[bytes]();
    if (!text) return false;
    // A file of size 0 fails here too: a read of nothing is refused.
    if (!file.Read(text, size))
    {
        Clear();
        return false;
    }
    file.Close();
    text[size] = 0;

    // A UTF-8 file (it begins with the byte-order mark) is turned into Shift-JIS with CR LF
    // line ends first, so everything below, and every reader, sees the text it always did.
    if (HasUtf8Mark(std::string_view(text, size)))
    {
        std::string label = folder && *folder ? std::string(folder) + "\\" + name : std::string(name);
        const std::string sjis = Utf8TextToSjis(std::string_view(text + 3, size - 3), label.c_str());
        delete[] text;
        text = new (std::nothrow) char[sjis.size() + 1];
        if (!text) return false;
        std::memcpy(text, sjis.c_str(), sjis.size() + 1);
    }

    // One pass in place: a line ends at a CR (with an optional LF after it); a lone LF is
    // part of the line; the first NUL ends the text.
    char* p = text;
    while (*p)
    {
        while (IsBlank(*p))
            ++p;
        char* line = p;
        lines.push_back(line);
        char* cr = std::strchr(p, '\r');
        if (!cr)
        {
            TrimEnd(line, line + std::strlen(line));
            break;
        }
        *cr = 0;
        TrimEnd(line, cr);
        p = cr + 1;
        if (*p == '\n') ++p;
    }
    return true;
}

bool cTextBuf::GetLine(uint32_t index, char* dest, uint32_t capacity) const
{
    if (index >= lines.size() || !dest || capacity == 0) return false;
    const char* line = lines[index];
    size_t n = 0;
    while (n < capacity - 1 && line[n])
        ++n;
    std::memcpy(dest, line, n);
    dest[n] = 0;
    return true;
}

void cTextBuf::IndexMarkedLines(char marker, uint32_t keyBytes)
{
    marked.clear();
    size_t count = 0;
    for (const char* line : lines)
        if (line[0] == marker) ++count;
    marked.reserve(count);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const char* line = lines[i];
        if (line[0] != marker) continue;
        const std::string_view key(line + 1, strnlen(line + 1, keyBytes));
        marked.emplace(key, static_cast<int32_t>(i)); // an earlier line of the same key stays
    }
}

int32_t cTextBuf::FindMarkedLine(std::string_view key) const
{
    auto it = marked.find(key);
    return it != marked.end() ? it->second : -1;
}

void cTextBuf::Clear()
{
    marked.clear();
    delete[] text;
    text = nullptr;
    lines.clear();
}
