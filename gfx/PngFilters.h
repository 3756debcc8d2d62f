// Reconstruction of PNG row filters (None, Sub, Up, Average, Paeth).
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

} // namespace mPngFilters
