// The product information of the game being played ("info.txt") and the engine's identity.
#pragma once

#include <cstdint>

// Capacities of the four product strings, terminator included.
constexpr uint32_t kProductTitleSize = 500;
constexpr uint32_t kProductVendorSize = 500;
constexpr uint32_t kProductVersionSize = 100;
constexpr uint32_t kProductDateSize = 100;

// Each holds "----" until "info.txt" sets it. Shift-JIS, always NUL-terminated.
extern char gProductTitle[kProductTitleSize];     // window title; version page
extern char gProductVendor[kProductVendorSize];   // version page
extern char gProductVersion[kProductVersionSize]; // data version, version page
extern char gProductDate[kProductDateSize];       // release date, version page

// The engine's own identity, shown on the version page.
extern const char* const kSystemName;    // "Kestrune"
extern const char* const kSystemVersion; // "3.98j"
extern const char* const kBuildDate;     // "Aug 25 2003": month name, day, year

// Reads "info.txt" from the top of the game data. False when it cannot be loaded; the
// strings then keep their values.
bool ReadProductInfo();

// Applies one trimmed line "Key=Value": the text before the first '=' is the key (ASCII case
// ignored, blanks included), the rest the value, cut to the key's capacity. Other lines
// change nothing. A later line for the same key wins.
void ApplyProductInfoLine(const char* line);

// Puts the four strings back to "----" (start of the program; tests).
void ResetProductInfo();
