// Inflating zlib streams whole (the image data of PNG pictures): libdeflate in one call, zlib
// for what libdeflate will not take; and deflating the screenshots of headless play with zlib.
#include "platform/Compression.h"

#include <cstdint>
#include <libdeflate.h>
#include <zlib.h>

namespace mPlatform
{

namespace
{

// libdeflate's inflater keeps its tables between pictures: one per thread.
struct sDecompressor
{
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    ~sDecompressor()
    {
        if (inflater) libdeflate_free_decompressor(inflater);
    }
};

libdeflate_decompressor* Decompressor()
{
    thread_local sDecompressor decompressor;
    return decompressor.inflater;
}

} // namespace

bool IsAcceptedZlibHeader(const uint8_t* data, size_t size)
{
    if (size < 2) return false;
    const uint32_t cmf = data[0], flg = data[1];
    return (cmf * 256 + flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0;
}

bool InflateZlibStreamWithZlib(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes)
{
    if (size > UINT32_MAX || outBytes > UINT32_MAX) return false;
    z_stream zs{};
    // The stream's checksum is neither computed nor checked, as the chunk CRCs are not:
    // decoding ends with the last row, usually before the checksum is even read, so it
    // could only ever reject some damaged files and not others.
    if (inflateInit(&zs) != Z_OK) return false;
#if ZLIB_VERNUM >= 0x1290
    inflateValidate(&zs, 0);
#endif
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = uInt(size);
    zs.next_out = out;
    zs.avail_out = uInt(outBytes);
    bool ok = false;
    while (zs.avail_in > 0)
    {
        const int result = inflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out == 0)
        {
            ok = result == Z_OK || result == Z_STREAM_END;
            break;
        }
        // The stream ended or failed before the last row.
        if (result != Z_OK) break;
    }
    inflateEnd(&zs);
    return ok;
}

// libdeflate needs no streaming state and is several times faster than zlib; it is given
// the raw deflate data, so that it ignores the stream checksum as the zlib path does.
// What it refuses (more data than the rows, damage, headers zlib would refuse) goes to
// zlib, which stops at the last row and so may still take it, or gives the refusal.
bool InflateZlibStream(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes)
{
    libdeflate_decompressor* inflater = Decompressor();
    if (inflater && IsAcceptedZlibHeader(data, size))
    {
        size_t produced = 0;
        const libdeflate_result result =
            libdeflate_deflate_decompress(inflater, data + 2, size - 2, out, outBytes, &produced);
        if (result == LIBDEFLATE_SUCCESS)
            // A stream that ends before the last row is refused by zlib as well.
            return produced == outBytes;
    }
    return InflateZlibStreamWithZlib(data, size, out, outBytes);
}

bool DeflateZlibStream(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    uLongf packed = compressBound(static_cast<uLong>(size));
    out.resize(packed);
    if (compress2(out.data(), &packed, data, static_cast<uLong>(size), 6) != Z_OK) return false;
    out.resize(packed);
    return true;
}

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

} // namespace mPlatform
