// Ogg pages built and taken apart by hand, for the page check's tests.
#pragma once

#include "sound/OggPages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mOggTest
{

constexpr uint8_t kBos = 2;
constexpr uint8_t kEos = 4;

inline void PutLe(std::string& s, size_t at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Sets a page's checksum after its bytes were changed.
inline std::string Reseal(std::string page)
{
    PutLe(page, 22, 0, 4);
    PutLe(page, 22, OggChecksum(reinterpret_cast<const uint8_t*>(page.data()), page.size()), 4);
    return page;
}

// A page whose body is one whole packet.
inline std::string Page(uint32_t serial, uint32_t sequence, uint8_t flags, int64_t granule,
                        const std::string& body)
{
    std::string lacing;
    size_t left = body.size();
    while (left >= 255)
    {
        lacing += '\xFF';
        left -= 255;
    }
    lacing += static_cast<char>(left);
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(flags);
    page += std::string(20, '\0');
    page += static_cast<char>(lacing.size());
    PutLe(page, 6, static_cast<uint64_t>(granule), 8);
    PutLe(page, 14, serial, 4);
    PutLe(page, 18, sequence, 4);
    return Reseal(page + lacing + body);
}

// The pages of a file, in order (bytes between them left out).
inline std::vector<std::string> Pages(const std::string& file)
{
    std::vector<std::string> pages;
    size_t at = 0;
    while ((at = file.find("OggS", at)) != std::string::npos)
    {
        const size_t n = OggPageAt(reinterpret_cast<const uint8_t*>(file.data()) + at, file.size() - at);
        if (n == 0)
        {
            ++at;
            continue;
        }
        pages.push_back(file.substr(at, n));
        at += n;
    }
    return pages;
}

inline uint32_t Serial(const std::string& page)
{
    return uint32_t(uint8_t(page[14])) | uint32_t(uint8_t(page[15])) << 8 |
           uint32_t(uint8_t(page[16])) << 16 | uint32_t(uint8_t(page[17])) << 24;
}

// The page with another stream number.
inline std::string WithSerial(std::string page, uint32_t serial)
{
    PutLe(page, 14, serial, 4);
    return Reseal(page);
}

} // namespace mOggTest
