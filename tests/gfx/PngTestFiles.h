// Builds PNG files in memory for the decoder tests: our own chunk writer on zlib, with
// control over each row's filter, how the image data is split into chunks, extra chunks
// and damage (wrong CRCs, truncation).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace mPngTest
{

// The public PngSuite pictures, kept beside the project (never copied into it).
inline const std::string kPngSuiteFolder = std::string(KESTRUNE_SOURCE_DIR) + "/../shared/pngsuite";

// The whole of a file; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

struct sPngPlan
{
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t bitDepth = 8;
    uint8_t colourType = 2;
    uint8_t compression = 0;
    uint8_t filterMethod = 0;
    uint8_t interlace = 0;
    // Samples in file order (grey, index, RGB or RGBA), rows packed.
    std::vector<uint8_t> samples;
    // Filter type of each row, used round-robin; empty means None everywhere.
    std::vector<uint8_t> filters;
    // RGB triples; written as "PLTE" when not empty.
    std::vector<uint8_t> palette;
    // The compressed stream is cut into this many "IDAT" chunks.
    int idatChunks = 1;
    // Puts an empty "IDAT" and a "tEXt" chunk between the image data chunks.
    bool fillers = false;
    // Writes every CRC wrong.
    bool wrongCrc = false;
    // Overrides the "IHDR" data length (13 when 0).
    uint32_t headerLength = 0;
    // Puts an ancillary chunk before "IHDR".
    bool chunkBeforeHeader = false;
};

inline int SamplesPerPixel(uint8_t colourType)
{
    switch (colourType)
    {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

inline void PutUint32(std::string& out, uint32_t v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

inline std::string Chunk(const char* type, const std::string& data, bool wrongCrc = false)
{
    std::string out;
    PutUint32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    if (wrongCrc) crc ^= 0xDEADBEEF;
    PutUint32(out, uint32_t(crc));
    return out;
}

inline int PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The filtered image data: each row prefixed by its filter type.
inline std::string FilterRows(const sPngPlan& plan)
{
    const size_t bpp = size_t(SamplesPerPixel(plan.colourType));
    const size_t stride = plan.width * bpp;
    std::string out;
    std::vector<uint8_t> zero(stride, 0);
    for (uint32_t y = 0; y < plan.height; ++y)
    {
        const uint8_t filter = plan.filters.empty() ? 0 : plan.filters[y % plan.filters.size()];
        const uint8_t* row = plan.samples.data() + y * stride;
        const uint8_t* prev = y > 0 ? row - stride : zero.data();
        out += char(filter);
        for (size_t i = 0; i < stride; ++i)
        {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prev[i];
            const int c = i >= bpp ? prev[i - bpp] : 0;
            int predicted = 0;
            switch (filter)
            {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = PaethPredictor(a, b, c);
                break;
            default:
                break;
            }
            out += char(uint8_t(row[i] - predicted));
        }
    }
    return out;
}

inline std::string Compress(const std::string& raw, int level = 6)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), level);
    out.resize(size);
    return out;
}

inline std::string Signature()
{
    return std::string("\x89PNG\r\n\x1A\n", 8);
}

inline std::string HeaderData(const sPngPlan& plan)
{
    std::string ihdr;
    PutUint32(ihdr, plan.width);
    PutUint32(ihdr, plan.height);
    ihdr += char(plan.bitDepth);
    ihdr += char(plan.colourType);
    ihdr += char(plan.compression);
    ihdr += char(plan.filterMethod);
    ihdr += char(plan.interlace);
    if (plan.headerLength) ihdr.resize(plan.headerLength, '\0');
    return ihdr;
}

// The file with the given compressed image data.
inline std::string BuildWithData(const sPngPlan& plan, const std::string& compressed)
{
    std::string file = Signature();
    if (plan.chunkBeforeHeader) file += Chunk("tEXt", std::string("Comment\0early", 13), plan.wrongCrc);
    file += Chunk("IHDR", HeaderData(plan), plan.wrongCrc);
    file += Chunk("gAMA", std::string("\0\0\xB1\x8F", 4), plan.wrongCrc);
    if (!plan.palette.empty())
        file += Chunk("PLTE", std::string(plan.palette.begin(), plan.palette.end()), plan.wrongCrc);
    const int parts = plan.idatChunks < 1 ? 1 : plan.idatChunks;
    const size_t piece = (compressed.size() + size_t(parts) - 1) / size_t(parts);
    for (int i = 0; i < parts; ++i)
    {
        const size_t from = std::min(compressed.size(), size_t(i) * piece);
        const size_t to = std::min(compressed.size(), from + piece);
        if (i > 0 && plan.fillers)
        {
            file += Chunk("IDAT", std::string(), plan.wrongCrc);
            file += Chunk("tEXt", std::string("Note\0between", 12), plan.wrongCrc);
        }
        file += Chunk("IDAT", compressed.substr(from, to - from), plan.wrongCrc);
    }
    file += Chunk("IEND", std::string(), plan.wrongCrc);
    return file;
}

inline std::string Build(const sPngPlan& plan)
{
    return BuildWithData(plan, Compress(FilterRows(plan)));
}

// Samples that give every filter something to predict: smooth ramps with noise.
inline std::vector<uint8_t> RandomSamples(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t((i * 7) / 5 + (rng() % 24));
    return out;
}

} // namespace mPngTest
