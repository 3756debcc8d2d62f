// Runs the decoder over a PNG file held in memory, and libpng over the same bytes when
// it is available, both giving samples in the file's order.
#pragma once

#include "gfx/PngLoader.h"
#include "gfx/Sprite.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef KESTRUNE_HAVE_LIBPNG
#include <png.h>
#endif

namespace mPngTest
{

struct sDecoded
{
    // Stays false on every early return, and the other fields may already be partly filled by
    // then.
    bool ok = false;
    uint8_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // the sprite's layout
    std::vector<uint8_t> palette; // 768 bytes for type 1
};

// The three steps cSprite::Load takes, on memory.
inline sDecoded DecodeWithLoader(const std::string& bytes)
{
    sDecoded out;
    // Used only to receive the type and size; the pixels and palette go into the vectors of the
    // result.
    cSprite header;
    cPngLoader loader;
    // Opening comes first because the type and size it yields decide whether a palette is read and
    // how large the pixel buffer must be.
    if (!loader.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header)) return out;
    out.type = header.header.type;
    out.width = header.header.width;
    out.height = header.header.height;
    if (out.type == 1)
    {
        // Room for 256 entries of three bytes, zeroed so that entries the file lacks read as
        // black. The palette is read before the pixels, as PNG stores it ahead of the image data.
        out.palette.assign(768, 0);
        if (!loader.ReadPalette(out.palette.data())) return out;
    }
    // The cast comes first, so the whole product is worked out in size_t and not in 32 bits.
    out.pixels.assign(size_t(out.width) * out.height * header.header.bytesPerPixel, 0);
    out.ok = loader.Decode(out.pixels.data());
    header.header = sImageHeader{};
    return out;
}

// The sprite's pixels back in file order (RGB, RGBA).
inline std::vector<uint8_t> ToFileOrder(const sDecoded& d)
{
    // Types 1 and 2 have one byte per pixel and come back unchanged. For type 3, 3, 2, 1 becomes
    // 1, 2, 3; for type 4, 0, 3, 2, 1 becomes 1, 2, 3, 0.
    std::vector<uint8_t> out = d.pixels;
    if (d.type == 3)
        for (size_t i = 0; i + 2 < out.size(); i += 3)
            std::swap(out[i], out[i + 2]);
    if (d.type == 4)
        for (size_t i = 0; i + 3 < out.size(); i += 4)
        {
            // All four bytes are read before any is written, since the new order overlaps the old.
            const uint8_t a = out[i], b = out[i + 1], g = out[i + 2], r = out[i + 3];
            out[i] = r;
            out[i + 1] = g;
            out[i + 2] = b;
            out[i + 3] = a;
        }
    return out;
}

#ifdef KESTRUNE_HAVE_LIBPNG
// The read position for libpng's callback. The string is only borrowed and must outlive the read.
struct sMemoryReader
{
    const std::string* bytes;
    size_t at;
};

inline void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<sMemoryReader*>(png_get_io_ptr(png));
    // png_error doesn't return, so the copy below never runs past the end of the string.
    if (reader->at + length > reader->bytes->size()) png_error(png, "read past end");
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
}

// libpng's complaints about damaged files are expected; they end the read quietly.
inline void QuietError(png_structp png, png_const_charp)
{
    // libpng requires an error handler not to return; this jumps back to the caller's setjmp with
    // the value 1.
    png_longjmp(png, 1);
}

inline void QuietWarning(png_structp, png_const_charp) {}

// libpng's samples without any transformation; false when libpng refuses the file.
inline bool DecodeWithLibpng(const std::string& bytes, std::vector<uint8_t>& samples)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png_create_info_struct(png);
    // The reader and the vectors are made before setjmp because a jump out of the block would skip
    // the destructors of objects created inside it.
    sMemoryReader reader{&bytes, 0};
    std::vector<png_bytep> rows;
    bool ok = false;
    // The first pass gives 0. After an error control comes back here with 1, skips the block and
    // goes on to the clean-up with ok still false.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const size_t stride = png_get_rowbytes(png, info);
        // The row pointers set below point into this buffer, so it must not be resized again
        // before the image is read.
        samples.assign(stride * height, 0);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = samples.data() + y * stride;
        (void)width;
        png_read_image(png, rows.data());
        ok = true;
    }
    // Reached after success and after an error alike, so the libpng structures are freed on both
    // paths.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

inline void WriteToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng's own writer with its adaptive choice among all five filters.
inline std::string EncodeWithLibpng(uint32_t width, uint32_t height, int colourType,
                                    const std::vector<uint8_t>& samples,
                                    const std::vector<uint8_t>& palette = {})
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error while writing returns here with a nonzero value, and the else branch drops the
    // partial file, so an empty string means failure.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &out, WriteToString, nullptr);
        png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette.data()),
                         int(palette.size() / 3));
        png_set_filter(png, 0, PNG_ALL_FILTERS);
        png_write_info(png, info);
        // Rows are equally long, so the stride follows from the total: 24 bytes over 2 rows give
        // 12. The height must not be zero.
        const size_t stride = samples.size() / height;
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, samples.data() + y * stride);
        png_write_end(png, nullptr);
    }
    else
        out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}
#endif

} // namespace mPngTest
