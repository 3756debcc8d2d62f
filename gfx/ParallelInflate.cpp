#include "gfx/ParallelInflate.h"

#include "res/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace mParallelInflate
{

namespace
{

// --- decode tables -----------------------------------------------------------------------
// An entry: bits 0-7 the bits it takes, 8-11 the extra bits that follow (or a subtable's
// index bits), 12-15 its kind, 16-31 its value (a literal, a length or distance base, or
// where a subtable starts).
enum eKind : uint32_t
{
    KindLiteral = 0,
    KindLength = 1,
    KindEnd = 2,
    KindSubtable = 3,
    KindInvalid = 4,
};

constexpr uint32_t Entry(uint32_t value, uint32_t kind, uint32_t extra, uint32_t bits)
{
    return value << 16 | kind << 12 | extra << 8 | bits;
}
inline uint32_t BitsOf(uint32_t e)
{
    return e & 0xFF;
}
inline uint32_t ExtraOf(uint32_t e)
{
    return (e >> 8) & 0xF;
}
inline uint32_t KindOf(uint32_t e)
{
    return (e >> 12) & 0xF;
}
inline uint32_t ValueOf(uint32_t e)
{
    return e >> 16;
}

constexpr uint32_t kInvalidEntry = Entry(0, KindInvalid, 0, 0);

constexpr unsigned kLitBits = 10;
constexpr unsigned kDistBits = 8;
constexpr unsigned kPreBits = 7;
// Room for a complete code's primary table and subtables, with a margin (a complete code of
// 288 symbols and at most 15 bits needs 1332 entries with 10 primary bits, 30 symbols 402
// with 8); the builder checks every subtable against these.
constexpr size_t kLitCapacity = 2048;
constexpr size_t kDistCapacity = 1024;
constexpr size_t kPreCapacity = 1u << kPreBits;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint32_t LitLenPayload(unsigned symbol)
{
    if (symbol < 256) return Entry(symbol, KindLiteral, 0, 0);
    if (symbol == 256) return Entry(0, KindEnd, 0, 0);
    if (symbol < 286) return Entry(kLengthBase[symbol - 257], KindLength, kLengthExtra[symbol - 257], 0);
    return kInvalidEntry;
}
uint32_t DistPayload(unsigned symbol)
{
    if (symbol < 30) return Entry(kDistBase[symbol], KindLength, kDistExtra[symbol], 0);
    return kInvalidEntry;
}
uint32_t PrecodePayload(unsigned symbol)
{
    return Entry(symbol, KindLiteral, 0, 0);
}

uint32_t Reversed(uint32_t code, unsigned bits)
{
    uint32_t r = 0;
    for (unsigned i = 0; i < bits; ++i, code >>= 1)
        r = (r << 1) | (code & 1);
    return r;
}

// Builds the lookup table of a canonical prefix code from its code lengths. An incomplete
// code is taken only where allowIncomplete and only in the two forms every inflater reads
// alike as far as they go, no codes at all or one code of one bit; the codewords they leave
// unused decode as invalid. Over-full codes and every other incomplete code are refused.
bool BuildTable(const uint8_t* lengths, unsigned count, uint32_t (*payload)(unsigned), unsigned rootBits,
                uint32_t* table, size_t capacity, bool allowIncomplete)
{
    unsigned lengthCount[16] = {};
    for (unsigned s = 0; s < count; ++s)
        ++lengthCount[lengths[s]];
    lengthCount[0] = 0;
    int left = 1;
    unsigned used = 0, longest = 0;
    for (unsigned len = 1; len <= 15; ++len)
    {
        left = left * 2 - int(lengthCount[len]);
        if (left < 0) return false;
        used += lengthCount[len];
        if (lengthCount[len]) longest = len;
    }
    const size_t rootSize = size_t(1) << rootBits;
    if (left > 0)
    {
        if (!allowIncomplete || !(used == 0 || (used == 1 && lengthCount[1] == 1))) return false;
        std::fill(table, table + rootSize, kInvalidEntry);
        for (unsigned s = 0; s < count && used; ++s)
            if (lengths[s])
                for (size_t i = 0; i < rootSize; i += 2)
                    table[i] = payload(s) | 1;
        return true;
    }

    // Symbols in canonical order: by length, then by symbol.
    unsigned offset[17] = {};
    for (unsigned len = 1; len <= 15; ++len)
        offset[len + 1] = offset[len] + lengthCount[len];
    uint16_t sorted[288];
    for (unsigned s = 0; s < count; ++s)
        if (lengths[s]) sorted[offset[lengths[s]]++] = uint16_t(s);

    unsigned remaining[16];
    std::memcpy(remaining, lengthCount, sizeof(remaining));
    size_t nextSub = rootSize;
    uint32_t code = 0, currentPrefix = ~0u;
    size_t subStart = 0;
    unsigned subBits = 0, previousLength = 0;
    for (unsigned n = 0; n < used; ++n)
    {
        const unsigned symbol = sorted[n];
        const unsigned len = lengths[symbol];
        code <<= (len - previousLength);
        previousLength = len;
        const uint32_t value = payload(symbol);
        if (len <= rootBits)
        {
            for (size_t i = Reversed(code, len); i < rootSize; i += size_t(1) << len)
                table[i] = value | len;
        }
        else
        {
            const uint32_t prefix = code >> (len - rootBits);
            if (prefix != currentPrefix)
            {
                // The subtable is as wide as the codes under this prefix need.
                unsigned bits = len - rootBits;
                int room = 1 << bits;
                while (bits + rootBits < longest)
                {
                    room -= int(remaining[bits + rootBits]);
                    if (room <= 0) break;
                    ++bits;
                    room <<= 1;
                }
                if (nextSub + (size_t(1) << bits) > capacity) return false;
                currentPrefix = prefix;
                subStart = nextSub;
                subBits = bits;
                nextSub += size_t(1) << bits;
                table[Reversed(prefix, rootBits)] = Entry(uint32_t(subStart), KindSubtable, bits, rootBits);
            }
            const unsigned low = len - rootBits;
            for (size_t i = Reversed(code & ((1u << low) - 1), low); i < (size_t(1) << subBits);
                 i += size_t(1) << low)
                table[subStart + i] = value | low;
        }
        --remaining[len];
        ++code;
    }
    return true;
}

// The fixed codes, built once.
struct sFixedTables
{
    uint32_t lit[kLitCapacity];
    uint32_t dist[kDistCapacity];
    sFixedTables()
    {
        uint8_t lengths[288];
        for (unsigned s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        BuildTable(lengths, 288, LitLenPayload, kLitBits, lit, kLitCapacity, false);
        uint8_t distLengths[32];
        std::fill(distLengths, distLengths + 32, uint8_t(5));
        BuildTable(distLengths, 32, DistPayload, kDistBits, dist, kDistCapacity, false);
    }
};

const sFixedTables& FixedTables()
{
    static const sFixedTables tables;
    return tables;
}

// --- reading bits ------------------------------------------------------------------------
// Reads past the end give zero bytes, counted, so that a decode can be checked afterwards
// for having used bits that are not there; a few bytes past the end stop it for good.
struct sBits
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t next = 0; // the next byte to load
    uint64_t buffer = 0;
    unsigned count = 0;

    void Seek(uint64_t bit)
    {
        next = size_t(bit / 8);
        buffer = 0;
        count = 0;
        Refill();
        Drop(unsigned(bit % 8));
    }
    // At least 56 bits in the buffer afterwards; false once far past the end.
    bool Refill()
    {
        if (next + 8 <= size)
        {
            uint64_t word;
            std::memcpy(&word, data + next, 8);
            buffer |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
            return true;
        }
        while (count <= 56)
        {
            if (next >= size + 8) return false;
            buffer |= uint64_t(next < size ? data[next] : 0) << count;
            ++next;
            count += 8;
        }
        return true;
    }
    uint32_t Peek(unsigned bits) const { return uint32_t(buffer & ((uint64_t(1) << bits) - 1)); }
    void Drop(unsigned bits)
    {
        buffer >>= bits;
        count -= bits;
    }
    uint32_t Take(unsigned bits)
    {
        const uint32_t v = Peek(bits);
        Drop(bits);
        return v;
    }
    uint64_t Position() const { return uint64_t(next) * 8 - count; }
    bool Overran() const { return Position() > uint64_t(size) * 8; }
};

// One block's codes.
struct sBlockCodes
{
    uint32_t lit[kLitCapacity];
    uint32_t dist[kDistCapacity];
};

enum eBlock
{
    BlockStored,
    BlockFixed,
    BlockDynamic,
    BlockBad,
};

// Where a stored block's bytes lie in the stream.
struct sStored
{
    size_t start = 0;
    uint32_t length = 0;
};

// Reads a block header at the reader's position: its final flag, type, and for a dynamic
// block its codes (into codes); for a stored block where its bytes lie.
eBlock ReadHeader(sBits& bits, bool& final, sBlockCodes& codes, sStored& stored)
{
    if (!bits.Refill()) return BlockBad;
    final = bits.Take(1) != 0;
    const uint32_t type = bits.Take(2);
    if (type == 0)
    {
        bits.Drop(bits.count % 8);
        const uint32_t length = bits.Take(16), check = bits.Take(16);
        if ((length ^ check) != 0xFFFF) return BlockBad;
        const uint64_t at = bits.Position();
        if (at % 8 != 0 || at / 8 > bits.size || length > bits.size - at / 8) return BlockBad;
        stored.start = size_t(at / 8);
        stored.length = length;
        return BlockStored;
    }
    if (type == 1) return BlockFixed;
    if (type == 3) return BlockBad;

    const unsigned litCount = bits.Take(5) + 257, distCount = bits.Take(5) + 1, preCount = bits.Take(4) + 4;
    if (litCount > 286 || distCount > 30) return BlockBad;
    uint8_t preLengths[19] = {};
    for (unsigned i = 0; i < preCount; ++i)
    {
        if (bits.count < 3 && !bits.Refill()) return BlockBad;
        preLengths[kPrecodeOrder[i]] = uint8_t(bits.Take(3));
    }
    uint32_t pre[kPreCapacity];
    if (!BuildTable(preLengths, 19, PrecodePayload, kPreBits, pre, kPreCapacity, false)) return BlockBad;

    uint8_t lengths[286 + 30];
    const unsigned total = litCount + distCount;
    for (unsigned i = 0; i < total;)
    {
        if (bits.count < 14 && !bits.Refill()) return BlockBad;
        const uint32_t e = pre[bits.Peek(kPreBits)];
        bits.Drop(BitsOf(e));
        const uint32_t symbol = ValueOf(e);
        if (symbol < 16)
        {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        unsigned repeat;
        uint8_t value = 0;
        if (symbol == 16)
        {
            if (i == 0) return BlockBad;
            value = lengths[i - 1];
            repeat = 3 + bits.Take(2);
        }
        else if (symbol == 17)
            repeat = 3 + bits.Take(3);
        else
            repeat = 11 + bits.Take(7);
        if (repeat > total - i) return BlockBad;
        std::memset(lengths + i, value, repeat);
        i += repeat;
    }
    // A block that cannot end is no block.
    if (lengths[256] == 0) return BlockBad;
    if (!BuildTable(lengths, litCount, LitLenPayload, kLitBits, codes.lit, kLitCapacity, false))
        return BlockBad;
    if (!BuildTable(lengths + litCount, distCount, DistPayload, kDistBits, codes.dist, kDistCapacity, true))
        return BlockBad;
    return BlockDynamic;
}

// --- inflating blocks --------------------------------------------------------------------
// Output of one decode: bytes straight into the picture's buffer (the first piece), or
// 16-bit values into a piece's own buffer, where 256 + i stands for byte i of the unknown
// 32 KiB before the piece (the buffer starts with those 32 Ki markers, so a back-reference
// into them copies the markers).
template <typename T> struct sOutput
{
    T* base = nullptr;
    size_t at = 0;    // next element written
    size_t limit = 0; // elements the buffer may hold
};

constexpr size_t kWindow = 32768;
// Copies may write this many elements past their end where the buffer has room for it.
constexpr size_t kCopySlack = 16;

template <typename T> inline void CopyMatch(T* base, size_t at, size_t limit, size_t distance, size_t length)
{
    T* to = base + at;
    const T* back = to - distance;
    constexpr size_t perWord = 8 / sizeof(T);
    if (limit - at < length + 2 * kCopySlack)
    {
        for (size_t i = 0; i < length; ++i)
            to[i] = back[i];
        return;
    }
    // A distance shorter than a word repeats with a period of any multiple of it: once one
    // such period of a word or more is written, whole words can be copied from that far back.
    size_t step = distance;
    if (step < perWord)
    {
        while (step < perWord)
            step += distance;
        for (size_t i = 0; i < step; ++i)
            to[i] = back[i];
        if (length <= step) return;
    }
    // Whole words at a time: every word read lies before the word written.
    T* const end = to + length;
    const T* from = back;
    if (step != distance)
    {
        from = to;
        to += step;
    }
    do
    {
        uint64_t word;
        std::memcpy(&word, from, 8);
        std::memcpy(to, &word, 8);
        from += perWord;
        to += perWord;
    } while (to < end);
}

// Inflates one Huffman block; false on an invalid code, a distance before the output, or
// output beyond the limit.
template <typename T>
bool InflateHuffman(sBits& reader, const uint32_t* lit, const uint32_t* dist, sOutput<T>& output)
{
    // Kept in locals for the loop: stores of output bytes could otherwise alias them.
    sBits bits = reader;
    T* const base = output.base;
    size_t at = output.at;
    const size_t limit = output.limit;
    bool ok = false;
    for (;;)
    {
        if (!bits.Refill()) break;
        uint32_t e = lit[bits.Peek(kLitBits)];
        if (KindOf(e) == KindSubtable)
        {
            bits.Drop(kLitBits);
            e = lit[ValueOf(e) + bits.Peek(ExtraOf(e))];
        }
        bits.Drop(BitsOf(e));
        if (KindOf(e) == KindLiteral)
        {
            if (at >= limit) break;
            base[at++] = T(ValueOf(e));
            // A second literal fits in the bits still buffered.
            e = lit[bits.Peek(kLitBits)];
            if (KindOf(e) != KindLiteral) continue;
            bits.Drop(BitsOf(e));
            if (at >= limit) break;
            base[at++] = T(ValueOf(e));
            continue;
        }
        if (KindOf(e) == KindEnd)
        {
            ok = true;
            break;
        }
        if (KindOf(e) != KindLength) break;
        const size_t length = ValueOf(e) + bits.Take(ExtraOf(e));
        uint32_t d = dist[bits.Peek(kDistBits)];
        if (KindOf(d) == KindSubtable)
        {
            bits.Drop(kDistBits);
            d = dist[ValueOf(d) + bits.Peek(ExtraOf(d))];
        }
        bits.Drop(BitsOf(d));
        if (KindOf(d) != KindLength) break;
        const size_t distance = ValueOf(d) + bits.Take(ExtraOf(d));
        if (distance > at || length > limit - at) break;
        CopyMatch(base, at, limit, distance, length);
        at += length;
    }
    reader = bits;
    output.at = at;
    return ok;
}

template <typename T> bool CopyStored(sBits& bits, const sStored& stored, sOutput<T>& out)
{
    if (stored.length > out.limit - out.at) return false;
    const uint8_t* from = bits.data + stored.start;
    for (uint32_t i = 0; i < stored.length; ++i)
        out.base[out.at + i] = from[i];
    out.at += stored.length;
    bits.Seek((uint64_t(stored.start) + stored.length) * 8);
    return true;
}

// Inflates one whole block from the reader's position, header included.
template <typename T> bool InflateBlock(sBits& bits, sBlockCodes& codes, sOutput<T>& out, bool& final)
{
    sStored stored;
    switch (ReadHeader(bits, final, codes, stored))
    {
    case BlockStored:
        return CopyStored(bits, stored, out);
    case BlockFixed:
        return InflateHuffman(bits, FixedTables().lit, FixedTables().dist, out);
    case BlockDynamic:
        return InflateHuffman(bits, codes.lit, codes.dist, out);
    default:
        return false;
    }
}

// --- the pieces --------------------------------------------------------------------------
constexpr uint64_t kUnknown = ~uint64_t(0);
constexpr uint64_t kNone = ~uint64_t(0) - 1;

struct sPiece
{
    // The bits where this piece looks for its start.
    uint64_t from = 0, to = 0;
    // Where its decode starts, once its first block and the next header have read well.
    std::atomic<uint64_t> published{kUnknown};
    // Set once a decode before it has gone past its start: its work can no longer be used.
    std::atomic<bool> passedOver{false};

    // The worker's results, read by others only after it has handed over or been handed to.
    bool ok = false;
    uint64_t startBit = 0, endBit = 0;
    unsigned next = 0;   // the piece it stopped at; the piece count when it ended the stream
    size_t produced = 0; // elements of its output
    std::unique_ptr<uint16_t[]> buffer;

    // Handed over by the piece before it on the chain, under the job's lock.
    bool handed = false;
    size_t offset = 0;
    uint64_t predecessorEnd = 0;
};

struct sJob
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint8_t* out = nullptr;
    size_t outBytes = 0;
    unsigned count = 0;
    std::unique_ptr<sPiece[]> pieces;
    std::atomic<bool> stop{false};

    std::mutex lock;
    std::condition_variable changed;
    bool failed = false;
    bool done = false;
    bool released = false;

    void Fail()
    {
        std::lock_guard<std::mutex> guard(lock);
        failed = true;
        stop.store(true, std::memory_order_relaxed);
        changed.notify_all();
    }
};

// Where a decode that started in piece `self` stops: at a block boundary where a later
// piece's decode started (the boundaries passed since the next piece's range began are kept,
// as that piece may publish its start late), or at the end of the stream.
struct sStopRule
{
    sJob* job = nullptr;
    unsigned next = 0;
    std::vector<std::pair<uint64_t, size_t>> passed;

    // True when the decode stops at boundary (bit, at): then next, stopBit and stopAt say where.
    bool AtBoundary(uint64_t bit, size_t at, uint64_t& stopBit, size_t& stopAt)
    {
        if (next >= job->count || bit < job->pieces[next].from) return false;
        passed.emplace_back(bit, at);
        while (next < job->count)
        {
            const uint64_t start = job->pieces[next].published.load(std::memory_order_acquire);
            if (start == kUnknown) return false;
            if (start != kNone)
            {
                const auto hit =
                    std::lower_bound(passed.begin(), passed.end(), std::make_pair(start, size_t(0)));
                if (hit != passed.end() && hit->first == start)
                {
                    stopBit = start;
                    stopAt = hit->second;
                    return true;
                }
                if (start > bit) return false;
            }
            // Its start is not on this decode's way: this decode goes on through its range.
            job->pieces[next].passedOver.store(true, std::memory_order_relaxed);
            ++next;
        }
        return false;
    }
};

// Decodes blocks from the reader's position until the stop rule or the final block; the
// piece's results are filled in. firstBlockDone is called once the first block has been
// inflated and the next header read well (false there gives up on this start).
template <typename T, typename tFirst>
bool DecodeFrom(sJob& job, unsigned self, sBits& bits, sBlockCodes& codes, sOutput<T>& out, size_t outStart,
                tFirst firstBlockDone)
{
    sPiece& piece = job.pieces[self];
    sStopRule rule{&job, self + 1, {}};
    bool first = true;
    for (;;)
    {
        if (job.stop.load(std::memory_order_relaxed) || piece.passedOver.load(std::memory_order_relaxed))
            return false;
        bool final = false;
        if (!InflateBlock(bits, codes, out, final) || bits.Overran()) return false;
        if (final)
        {
            piece.next = job.count;
            piece.endBit = bits.Position();
            piece.produced = out.at - outStart;
            return true;
        }
        const uint64_t boundary = bits.Position();
        if (first)
        {
            first = false;
            if (!firstBlockDone(boundary)) return false;
        }
        uint64_t stopBit = 0;
        size_t stopAt = 0;
        if (rule.AtBoundary(boundary, out.at, stopBit, stopAt))
        {
            piece.next = rule.next;
            piece.endBit = stopBit;
            piece.produced = stopAt - outStart;
            return true;
        }
    }
}

// The share of the code space that four 3-bit code lengths take, in 128ths (a complete code
// takes all 128), for every 12 bits of lengths.
struct sKraftTable
{
    uint16_t room[4096];
    sKraftTable()
    {
        for (unsigned v = 0; v < 4096; ++v)
        {
            unsigned sum = 0;
            for (unsigned k = 0; k < 4; ++k)
                if (const unsigned len = (v >> (3 * k)) & 7) sum += 128u >> len;
            room[v] = uint16_t(sum);
        }
    }
};

// A quick look at bit for what a block a decode could start at begins with: a dynamic header
// with at most 286 and 30 codes and complete code length codes, or a stored header whose
// length and its complement agree. Most places fail here on two loads; those that pass
// are read whole by LooksLikeBlockStart.
bool MayStartBlock(const uint8_t* data, size_t size, uint64_t bit)
{
    static const sKraftTable kraft;
    const size_t byte = size_t(bit / 8);
    if (byte + 16 > size) return true; // near the end: the whole reading decides
    uint64_t word;
    std::memcpy(&word, data + byte, 8);
    word >>= bit % 8;
    const uint32_t type = uint32_t(word & 7);
    if (type == 0)
    {
        const size_t at = size_t((bit + 3 + 7) / 8);
        const uint32_t length = data[at] | uint32_t(data[at + 1]) << 8;
        const uint32_t check = data[at + 2] | uint32_t(data[at + 3]) << 8;
        return (length ^ check) == 0xFFFF;
    }
    if (type != 4 || ((word >> 3) & 31) > 29 || ((word >> 8) & 31) > 29) return false;
    const unsigned count = unsigned((word >> 13) & 15) + 4;
    const uint64_t lengthsAt = bit + 17;
    uint64_t lengths;
    std::memcpy(&lengths, data + lengthsAt / 8, 8);
    lengths = (lengths >> (lengthsAt % 8)) & ((uint64_t(1) << (3 * count)) - 1);
    unsigned room = 0;
    for (unsigned group = 0; group < 5; ++group, lengths >>= 12)
        room += kraft.room[lengths & 4095];
    return room == 128;
}

// True when a block header that could start a decode reads well at bit: not final, stored or
// dynamic (fixed blocks are too easily seen in random bits), with complete codes.
bool LooksLikeBlockStart(sBits& bits, uint64_t bit, sBlockCodes& codes)
{
    bits.Seek(bit);
    const uint32_t head = bits.Peek(17);
    const uint32_t type = head & 7;
    if (type == 4)
    {
        // Dynamic: at most 286 literal/length and 30 distance codes, and code length codes
        // that make a complete code (most places fail here, before any table is built).
        if (((head >> 3) & 31) > 29 || ((head >> 8) & 31) > 29) return false;
        const uint64_t lengthsAt = bit + 17;
        if (lengthsAt / 8 + 8 <= bits.size)
        {
            uint64_t word;
            std::memcpy(&word, bits.data + lengthsAt / 8, 8);
            word >>= lengthsAt % 8;
            const unsigned count = ((head >> 13) & 15) + 4;
            unsigned room = 0;
            for (unsigned i = 0; i < count; ++i, word >>= 3)
                if (const unsigned len = unsigned(word & 7)) room += 128u >> len;
            if (room != 128) return false;
        }
    }
    else if (type != 0)
        return false;
    bool final = false;
    sStored stored;
    const eBlock block = ReadHeader(bits, final, codes, stored);
    return block == BlockStored || block == BlockDynamic;
}

// Writes a piece's values [begin, end) as bytes to out, the piece starting at offset: plain
// bytes as they are, markers from the 32 KiB before offset (already final there). False
// when a marker reaches before the start of the output.
bool ResolveMarkers(const uint16_t* values, size_t begin, size_t end, uint8_t* out, size_t offset)
{
    uint8_t* to = out + offset;
    size_t i = begin;
    while (i < end)
    {
        // Runs of plain bytes go through eight at a time.
        if (end - i >= 8)
        {
            uint16_t any = 0;
            for (size_t k = 0; k < 8; ++k)
                any |= values[i + k];
            if (any < 256)
            {
                for (size_t k = 0; k < 8; ++k)
                    to[i + k] = uint8_t(values[i + k]);
                i += 8;
                continue;
            }
        }
        const uint16_t v = values[i];
        if (v < 256)
            to[i] = uint8_t(v);
        else
        {
            const size_t back = kWindow - (v - 256u);
            if (back > offset) return false;
            to[i] = out[offset - back];
        }
        ++i;
    }
    return true;
}

void HandOver(sJob& job, unsigned self)
{
    sPiece& piece = job.pieces[self];
    std::lock_guard<std::mutex> guard(job.lock);
    if (piece.next >= job.count)
    {
        if (piece.offset + piece.produced == job.outBytes)
            job.done = true;
        else
            job.failed = true;
    }
    else
    {
        sPiece& next = job.pieces[piece.next];
        next.handed = true;
        next.offset = piece.offset + piece.produced;
        next.predecessorEnd = piece.endBit;
    }
    if (job.failed || job.done) job.stop.store(true, std::memory_order_relaxed);
    job.changed.notify_all();
}

size_t PieceLimit(const sJob& job)
{
    return std::min(job.outBytes, 4 * (job.outBytes / job.count) + 1024 * 1024);
}

// The block after a piece's first must begin with a stored or dynamic header that reads well
// too (fixed-code headers are not taken: a quarter of random bits read as one).
bool NextHeaderReadsWell(const sJob& job, uint64_t boundary)
{
    sBits after{job.data, job.size};
    after.Seek(boundary);
    bool final = false;
    sStored stored;
    auto codes = std::make_unique<sBlockCodes>();
    const eBlock block = ReadHeader(after, final, *codes, stored);
    return block == BlockStored || block == BlockDynamic;
}

// A piece after the first: find a start, decode from it, then wait to learn where its output
// goes and fill in the markers.
void RunPiece(sJob& job, unsigned self)
{
    sPiece& piece = job.pieces[self];
    const size_t limit = PieceLimit(job);
    piece.buffer.reset(new uint16_t[kWindow + limit + kCopySlack]);
    uint16_t* buffer = piece.buffer.get();
    for (size_t i = 0; i < kWindow; ++i)
        buffer[i] = uint16_t(256 + i);
    auto codes = std::make_unique<sBlockCodes>();
    sBits bits{job.data, job.size};
    sBits probe{job.data, job.size};

    bool published = false;
    for (uint64_t bit = piece.from; bit < piece.to && !job.stop.load(std::memory_order_relaxed) &&
                                    !piece.passedOver.load(std::memory_order_relaxed);
         ++bit)
    {
        if (!MayStartBlock(job.data, job.size, bit) || !LooksLikeBlockStart(probe, bit, *codes)) continue;
        bits.Seek(bit);
        sOutput<uint16_t> out{buffer, kWindow, kWindow + limit};
        const bool ok = DecodeFrom(job, self, bits, *codes, out, kWindow,
                                   [&](uint64_t boundary)
                                   {
                                       if (!NextHeaderReadsWell(job, boundary)) return false;
                                       piece.published.store(bit, std::memory_order_release);
                                       published = true;
                                       return true;
                                   });
        if (published || ok)
        {
            // A start is kept once published (or once it reached the end of the stream);
            // should its decode fail later the chain through it fails.
            if (!published) piece.published.store(bit, std::memory_order_release);
            published = true;
            piece.ok = ok;
            piece.startBit = bit;
            break;
        }
    }
    if (!published) piece.published.store(kNone, std::memory_order_release);

    std::unique_lock<std::mutex> guard(job.lock);
    job.changed.wait(guard, [&] { return piece.handed || job.failed || job.released; });
    if (!piece.handed || job.failed) return;
    if (!piece.ok || piece.startBit != piece.predecessorEnd || piece.offset > job.outBytes ||
        piece.produced > job.outBytes - piece.offset)
    {
        job.failed = true;
        job.stop.store(true, std::memory_order_relaxed);
        job.changed.notify_all();
        return;
    }
    guard.unlock();

    // The last 32 KiB first: the next piece's unknown window. Then the rest, beside the others.
    const uint16_t* values = buffer + kWindow;
    const size_t tail = piece.produced > kWindow ? piece.produced - kWindow : 0;
    if (!ResolveMarkers(values, tail, piece.produced, job.out, piece.offset))
    {
        job.Fail();
        return;
    }
    HandOver(job, self);
    if (!ResolveMarkers(values, 0, tail, job.out, piece.offset)) job.Fail();
}

// The first piece is the true decode from the stream's start, straight into the output; then
// this thread waits for the chain to reach the end or fail, and lets the pieces off it go.
void RunFirstPiece(sJob& job)
{
    sPiece& first = job.pieces[0];
    {
        auto codes = std::make_unique<sBlockCodes>();
        sBits bits{job.data, job.size};
        bits.Seek(0);
        sOutput<uint8_t> output{job.out, 0, job.outBytes};
        first.ok = DecodeFrom(job, 0, bits, *codes, output, 0, [](uint64_t) { return true; });
        first.published.store(0, std::memory_order_release);
    }
    if (first.ok)
        HandOver(job, 0);
    else
        job.Fail();

    std::unique_lock<std::mutex> guard(job.lock);
    job.changed.wait(guard, [&] { return job.done || job.failed; });
    job.released = true;
    job.stop.store(true, std::memory_order_relaxed);
    job.changed.notify_all();
}

std::atomic<size_t> gSmallestStream{256 * 1024};
std::atomic<size_t> gSmallestPiece{128 * 1024};
std::atomic<size_t> gLargestPacking{3};
// Beyond this the pieces' 16-bit buffers would cost too much memory.
constexpr size_t kLargestOutput = size_t(64) << 20;
constexpr unsigned kMostPieces = 8;

} // namespace

bool Inflate(const uint8_t* data, size_t size, uint8_t* out, size_t outBytes, unsigned pieces)
{
    pieces = std::min(pieces, cWorkerPool::Shared().Threads() + 1);
    if (pieces < 2 || !data || !out || size < pieces) return false;
    sJob job;
    job.data = data;
    job.size = size;
    job.out = out;
    job.outBytes = outBytes;
    job.count = pieces;
    job.pieces = std::make_unique<sPiece[]>(pieces);
    const uint64_t totalBits = uint64_t(size) * 8;
    for (unsigned i = 0; i < pieces; ++i)
    {
        job.pieces[i].from = totalBits * i / pieces;
        job.pieces[i].to = totalBits * (i + 1) / pieces;
    }

    const bool ran = cWorkerPool::Shared().Run(
        pieces, [](void* context, unsigned index) { RunPiece(*static_cast<sJob*>(context), index); },
        [](void* context) { RunFirstPiece(*static_cast<sJob*>(context)); }, &job);
    std::lock_guard<std::mutex> guard(job.lock);
    return ran && job.done && !job.failed;
}

unsigned PiecesFor(size_t size, size_t outBytes)
{
    const size_t smallestStream = gSmallestStream.load(std::memory_order_relaxed);
    const size_t smallestPiece = std::max<size_t>(gSmallestPiece.load(std::memory_order_relaxed), 1);
    // Data that packs well inflates at the speed of copying already, and the pieces' output is
    // twice as wide as the bytes: only data packed to a third or more (by default) is split.
    if (size < smallestStream || outBytes > kLargestOutput ||
        outBytes / std::max<size_t>(gLargestPacking.load(std::memory_order_relaxed), 1) > size)
        return 0;
    const size_t pieces =
        std::min<size_t>({size / smallestPiece, cWorkerPool::Shared().Threads() + 1, kMostPieces});
    return pieces >= 2 ? unsigned(pieces) : 0;
}

void SetSplitSizes(size_t smallestStream, size_t smallestPiece, size_t largestPacking)
{
    gSmallestStream.store(smallestStream, std::memory_order_relaxed);
    gSmallestPiece.store(smallestPiece, std::memory_order_relaxed);
    gLargestPacking.store(largestPacking, std::memory_order_relaxed);
}

void ResetSplitSizes()
{
    SetSplitSizes(256 * 1024, 128 * 1024, 3);
}

} // namespace mParallelInflate
