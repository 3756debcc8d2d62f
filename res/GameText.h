// Game text files written in UTF-8. A text file (script, table, definition, map or quiz file,
// "info.txt", "flags.txt") that begins with the UTF-8 byte-order mark is read as UTF-8 and
// turned into the Shift-JIS text with CR LF line ends that every reader takes; a file without
// the mark is read byte for byte as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True when the bytes begin with the UTF-8 byte-order mark EF BB BF.
bool HasUtf8Mark(std::string_view bytes);

// The Shift-JIS form of UTF-8 text (the mark already taken off). Every line end (LF, CR LF
// or a lone CR) becomes CR LF; the first NUL ends the text. A character with no Shift-JIS
// form becomes the full-width question mark; each line that has one gives one log entry
// naming label (the file, as "folder\name") and the line's number, counted from 1.
// With unmapped given, the numbers of those lines are kept there instead of being logged.
std::string Utf8TextToSjis(std::string_view utf8, const char* label,
                           std::vector<uint32_t>* unmapped = nullptr);
