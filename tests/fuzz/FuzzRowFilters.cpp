// The PNG row filters: every filter type and pixel size on rows of any bytes, with and
// without a row above, the fast form held to the scalar one.
#include "gfx/PngFilters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t filter = data[0] % 6; // 5: above 4, the bytes stay as they are
    const int bpp = 1 + data[1] % 8;
    const bool firstRow = (data[1] & 0x80) != 0;
    const size_t rowBytes = (size - 2) / 2;
    if (rowBytes == 0) return 0;
    // Copies of exactly the row's size, so a read past either row is caught.
    const std::vector<uint8_t> prev(data + 2, data + 2 + rowBytes);
    const std::vector<uint8_t> raw(data + 2 + rowBytes, data + 2 + 2 * rowBytes);
    std::vector<uint8_t> fast(rowBytes), slow(rowBytes);
    const uint8_t* above = firstRow ? nullptr : prev.data();
    mPngFilters::UnfilterRow(filter, raw.data(), fast.data(), above, rowBytes, bpp);
    mPngFilters::UnfilterRowScalar(filter, raw.data(), slow.data(), above, rowBytes, bpp);
    if (fast != slow) std::abort();
    return 0;
}
