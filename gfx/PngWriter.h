// Writes 24-bit pictures as PNG files: the screenshots of headless play.
#pragma once

#include <cstdint>
#include <string>

// The PNG bytes of a width x height blue-green-red picture with rows pitch bytes apart, top
// row first: 8-bit RGB, no filter, one zlib stream at a fixed level, so the same pixels
// always give the same bytes. Empty when the picture is empty or compression fails.
std::string EncodePng(const uint8_t* bgr, int width, int height, int pitch);
