// The product information read from "info.txt", and the engine's identity constants.
#include "app/ProductInfo.h"

#include "res/Bytes.h"
#include "res/TextBuf.h"

#include <cstring>

namespace
{
const char* const kUnset = "----";
// Lines are fetched into a buffer as large as the largest value.
constexpr uint32_t kLineSize = 500;

struct sProductField
{
    const char* key;
    char* value;
    uint32_t capacity;
};

const sProductField kFields[] = {
    {"Title", gProductTitle, kProductTitleSize},
    {"Vendor", gProductVendor, kProductVendorSize},
    {"Version", gProductVersion, kProductVersionSize},
    {"Date", gProductDate, kProductDateSize},
};

// Only ASCII letters fold; every other byte (Shift-JIS included) must match exactly.
bool KeyMatches(const char* key, size_t keyLength, const char* expected)
{
    return std::strlen(expected) == keyLength && EqualsNoCase(key, expected, keyLength);
}

} // namespace

char gProductTitle[kProductTitleSize] = "----";
char gProductVendor[kProductVendorSize] = "----";
char gProductVersion[kProductVersionSize] = "----";
char gProductDate[kProductDateSize] = "----";

const char* const kSystemName = "Kestrune";
const char* const kSystemVersion = "3.98j";
const char* const kBuildDate = "Aug 25 2003";

void ResetProductInfo()
{
    for (const sProductField& field : kFields)
        CopyBounded(field.value, field.capacity, kUnset);
}

void ApplyProductInfoLine(const char* line)
{
    if (!line) return;
    const char* equals = std::strchr(line, '=');
    if (!equals) return;
    size_t keyLength = static_cast<size_t>(equals - line);
    for (const sProductField& field : kFields)
    {
        if (KeyMatches(line, keyLength, field.key))
        {
            CopyBounded(field.value, field.capacity, equals + 1);
            return;
        }
    }
}

bool ReadProductInfo()
{
    // The file lies at the top of the game data (no folder).
    cTextBuf text;
    if (!text.Load(nullptr, "info.txt")) return false;
    char line[kLineSize];
    for (uint32_t index = 0; text.GetLine(index, line, sizeof line); ++index)
        ApplyProductInfoLine(line);
    text.Clear();
    return true;
}
