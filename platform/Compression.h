// zlib streams: inflating the image data of a PNG picture, deflating the image data of a
// written one, and the CRC-32 of PNG chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// Inflating a zlib stream whole (the image data of a PNG picture).

// Fills out with the first outBytes bytes the stream gives; false when the stream ends,
// fails or runs out before that. Whatever follows them is not looked at, and the
// stream's checksum is not checked. The whole stream goes to libdeflate in one call;
// streams it refuses go to zlib, so the result is always zlib's.
bool InflateZlibStream(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes);
// True when a zlib stream's two-byte header is one zlib accepts: method 8, a window of at
// most 32 KiB, no preset dictionary, valid check bits. Given the whole output at once, no
// inflater looks at the declared window again.
bool IsAcceptedZlibHeader(const uint8_t* data, size_t size);
// The same through zlib's streaming inflater alone: the reference of the fast path.
bool InflateZlibStreamWithZlib(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes);

// Compresses bytes into one zlib stream at a fixed level (the same bytes always give the same
// stream); false on failure. And the CRC-32 of PNG chunks, continued from crc.
bool DeflateZlibStream(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

} // namespace mPlatform
