/*
 * Turns blue-green-red rows into RGB scanlines, deflates them as one block and wraps the result in
 * PNG chunks, all in memory.
 */
#include "gfx/PngWriter.h"

#include "platform/Compression.h"
#include "res/Bytes.h"

#include <vector>

namespace
{

// Appends length, type, data and checksum. The CRC runs over type and data but not the length, so
// it starts at head + 4.
void PutChunk(std::string& out, const char* type, const uint8_t* data, size_t length)
{
    uint8_t head[8];
    WriteBE32(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char*>(head), 8);
    if (length) out.append(reinterpret_cast<const char*>(data), length);
    uint32_t crc = mPlatform::Crc32(0, head + 4, 4);
    if (length) crc = mPlatform::Crc32(crc, data, length);
    uint8_t tail[4];
    WriteBE32(tail, crc);
    out.append(reinterpret_cast<const char*>(tail), 4);
}

} // namespace

std::string EncodePng(const uint8_t* bgr, int width, int height, int pitch)
{
    if (!bgr || width <= 0 || height <= 0) return {};
    // Each row carries a leading filter byte: width 2 gives 7 bytes.
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = &raw[rowBytes * static_cast<size_t>(y)];
        // Source rows step by pitch, so padding after the pixels is skipped.
        const uint8_t* src = bgr + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        row[0] = 0; // no filter
        for (int x = 0; x < width; ++x)
        {
            row[1 + 3 * x] = src[3 * x + 2];
            row[2 + 3 * x] = src[3 * x + 1];
            row[3 + 3 * x] = src[3 * x];
        }
    }
    std::vector<uint8_t> packed;
    if (!mPlatform::DeflateZlibStream(raw.data(), raw.size(), packed)) return {};

    // No zero byte occurs inside the signature, so the string keeps all eight bytes.
    std::string out = "\x89PNG\r\n\x1a\n";
    // The last three bytes stay 0: deflate, standard filtering, no interlacing.
    uint8_t header[13] = {};
    WriteBE32(header, static_cast<uint32_t>(width));
    WriteBE32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8; // bits per channel
    header[9] = 2; // truecolour
    PutChunk(out, "IHDR", header, sizeof(header));
    PutChunk(out, "IDAT", packed.data(), packed.size());
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}
