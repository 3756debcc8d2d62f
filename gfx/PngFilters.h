// Reconstruction of PNG row filters (None, Sub, Up, Average, Paeth), and the reordering
// of decoded pixels from the file's channel order to the sprite's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mPngFilters
{

// Undoes the filter of one row: raw holds the rowBytes filtered bytes, out receives the
// reconstructed row and prev is the reconstructed row above (null for the first row,
// which PNG treats as all zero). out may not overlap prev. A filter type above 4 leaves
// the bytes unchanged.
void UnfilterRow(uint8_t filter, const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes,
                 int bytesPerPixel);

// The plain byte-by-byte reconstruction, the reference the faster paths must match.
void UnfilterRowScalar(uint8_t filter, const uint8_t* raw, uint8_t* out, const uint8_t* prev, size_t rowBytes,
                       int bytesPerPixel);

// Undoes the Paeth filter of two rows in a row at once (rawA's row above rawB's, outB the
// row after outA, prev the reconstructed row above outA), as two UnfilterRow calls would;
// for 3- and 4-byte pixels on processors with SSE4.1. False, with nothing written, where it
// does not apply: the caller then takes the rows one by one.
bool UnfilterPaethRowPair(const uint8_t* rawA, const uint8_t* rawB, uint8_t* outA, uint8_t* outB,
                          const uint8_t* prev, size_t rowBytes, int bytesPerPixel);

// Which instructions a reordering may use.
enum class eReorderUnit
{
    Scalar,
    Ssse3,
    Avx2,
};

// The best unit this processor can run.
eReorderUnit BestReorderUnit();

// Reorders count pixels in place from the file's order to the sprite's: red, green, blue
// to blue, green, red for 3-byte pixels, red, green, blue, alpha to alpha, blue, green,
// red for 4-byte ones; other sizes stay as they are. Every unit gives the same bytes; a
// unit this processor cannot run falls back to the plain loop.
void ReorderPixels(uint8_t* pixels, size_t count, int bytesPerPixel, eReorderUnit unit);

} // namespace mPngFilters
