// Byte-level helpers every subsystem shares: Shift-JIS lead bytes, ASCII case folding,
// bounded copies into fixed text fields, little-endian integers and processor features.
// One copy of each, so that no two subsystems can disagree on what a name or a byte means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A byte from 0x81 to 0x9F or 0xE0 to 0xFC begins a two-byte Shift-JIS character.
inline bool IsSjisLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The second byte of a two-byte character: 0x40 to 0xFC except 0x7F. It may be 0x5C ('\\')
// or 0x7C ('|'), which are then part of the character and no separator or bar of their own.
inline bool IsSjisTrailByte(uint8_t b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// The bytes of the character that starts at p: 2 for a lead byte followed by a trail byte,
// else 1 (a lone lead byte counts as a character of its own).
inline size_t SjisCharBytes(const char* p)
{
    return IsSjisLeadByte(static_cast<uint8_t>(p[0])) && IsSjisTrailByte(static_cast<uint8_t>(p[1])) ? 2 : 1;
}

// Case folding touches the ASCII letters only, every byte alike (the second bytes of
// double-byte characters included).
inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline void LowerAsciiInPlace(char* s)
{
    for (; *s; ++s)
        *s = LowerAscii(*s);
}

inline void LowerAsciiInPlace(std::string& s)
{
    for (char& c : s)
        c = LowerAscii(c);
}

// Compares n bytes, ASCII letters without regard to case, every other byte exactly.
inline bool EqualsNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Whole NUL-terminated strings, compared as EqualsNoCase does.
inline bool EqualsNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
        if (*a == '\0') return true;
    }
}

// Copies src into a text field of capacity bytes: at most capacity - 1 bytes, a NUL, and
// zeros to the end of the field, so a field stored whole carries no stale bytes.
inline void CopyBounded(char* dest, size_t capacity, const char* src)
{
    if (capacity == 0) return;
    const size_t n = src ? strnlen(src, capacity - 1) : 0;
    std::memcpy(dest, src, n);
    std::memset(dest + n, 0, capacity - n);
}

// The number at the start of a text: decimal digits with an optional sign; reading stops at
// the first other byte, so text that is not a number gives 0. Values beyond 32 bits stop at
// the nearest limit.
inline int32_t ReadDecimal32(const char* text)
{
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t ReadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void WriteBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Text bound for a terminal: control bytes (below 0x20 except tab, and 0x7F) become \xNN, so
// a name or message from a game can neither move the cursor, clear the screen, retitle the
// window nor hide a line. Every other byte is kept as it is.
inline bool IsTerminalControlByte(uint8_t b)
{
    return (b < 0x20 && b != '\t') || b == 0x7F;
}

// keepLineFeeds leaves '\n' as it is, for text of several lines.
inline std::string EscapeControlBytes(const std::string& text, bool keepLineFeeds = false)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        const auto b = static_cast<uint8_t>(c);
        if (!IsTerminalControlByte(b) || (keepLineFeeds && c == '\n'))
        {
            out += c;
            continue;
        }
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Vector units the kernels choose between at run time.
enum class eCpuFeature
{
    Sse2,
    Ssse3,
    Sse41,
    Avx2,
};

inline bool HasCpuFeature(eCpuFeature feature)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool sse2 = (__builtin_cpu_init(), __builtin_cpu_supports("sse2"));
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    static const bool sse41 = __builtin_cpu_supports("sse4.1");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    switch (feature)
    {
    case eCpuFeature::Sse2:
        return sse2;
    case eCpuFeature::Ssse3:
        return ssse3;
    case eCpuFeature::Sse41:
        return sse41;
    case eCpuFeature::Avx2:
        return avx2;
    }
#endif
    return false;
}
