/*
 * Filters an Ogg file held in one growing buffer down to the pages it keeps, packed at the front
 * in file order. Take and Finish both drive Scan, which finds a capture pattern, has OggPageAt
 * verify length and checksum, and asks Accept whether the page fits the current link. Call Take as
 * bytes arrive, then Finish once for the final length. The scan position, kept length and stream
 * list carry over between calls, so each file needs its own object.
 */
#include "sound/OggPages.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kHeaderBytes = 27;
constexpr uint8_t kFlagBos = 2;
constexpr uint8_t kFlagEos = 4;

// entry[i] is the checksum register after byte i has been shifted out of its top, so OggChecksum
// needs one lookup per byte. For i = 1, seven shifts bring the bit to the top and the eighth
// leaves 0x04C11DB7.
struct sCrcTable
{
    uint32_t entry[256];
    sCrcTable()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entry[i] = r;
        }
    }
};

const sCrcTable kCrc;

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int64_t Le64(const uint8_t* p)
{
    // Eight 0xFF bytes become -1 here, the granule value Accept tests for.
    return static_cast<int64_t>(uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32);
}

// The next capture pattern at or after from, or size when there is none.
size_t FindCapture(const uint8_t* data, size_t from, size_t size)
{
    while (from + 4 <= size)
    {
        // The search ends at size - 4, the last place four bytes fit: from 0 with size 10 covers
        // offsets 0 to 6.
        const void* o = std::memchr(data + from, 'O', size - from - 3);
        if (!o) break;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(o) - data);
        if (std::memcmp(data + at, "OggS", 4) == 0) return at;
        from = at + 1;
    }
    return size;
}

// The length a page header claims (header, segment table and body); 0 when the header or
// its segment table does not fit in size.
size_t ClaimedLength(const uint8_t* page, size_t size)
{
    if (size < kHeaderBytes) return 0;
    const size_t segments = page[26];
    if (size < kHeaderBytes + segments) return 0;
    // Table entries 255 and 10 give 27 + 2 + 265 = 294. The sum may exceed size, so callers
    // compare the two themselves.
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += page[kHeaderBytes + i];
    return kHeaderBytes + segments + body;
}

eOggCodec CodecOf(const uint8_t* page, size_t size)
{
    const size_t body = kHeaderBytes + page[26];
    const uint8_t* b = page + body;
    // The page must be whole, as OggPageAt confirms, or this subtraction would wrap.
    const size_t n = size - body;
    const auto starts = [&](const char* magic, size_t length)
    { return n >= length && std::memcmp(b, magic, length) == 0; };
    if (starts("\x01vorbis", 7)) return eOggCodec::Vorbis;
    if (starts("OpusHead", 8)) return eOggCodec::Opus;
    // The literal is split because a hex escape takes every hex digit after it and would swallow
    // the F.
    if (starts("\x7F"
               "FLAC",
               5))
        return eOggCodec::Flac;
    if (starts("\x80theora", 7)) return eOggCodec::Theora;
    if (starts("Speex   ", 8)) return eOggCodec::Speex;
    return eOggCodec::Other;
}

} // namespace

uint32_t OggChecksum(const uint8_t* data, size_t size, uint32_t crc)
{
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ kCrc.entry[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

const char* OggCodecName(eOggCodec codec)
{
    switch (codec)
    {
    case eOggCodec::None:
        return "no stream";
    case eOggCodec::Vorbis:
        return "Vorbis";
    case eOggCodec::Opus:
        return "Opus";
    case eOggCodec::Flac:
        return "FLAC";
    case eOggCodec::Theora:
        return "Theora";
    case eOggCodec::Speex:
        return "Speex";
    case eOggCodec::Other:
        break;
    }
    return "an unknown codec";
}

size_t OggPageAt(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes || std::memcmp(data, "OggS", 4) != 0) return 0;
    const size_t length = ClaimedLength(data, size);
    if (length == 0 || length > size) return 0;
    static const uint8_t kZero[4] = {};
    // The checksum is defined with its own field, bytes 22 to 25, as zero, so four zero bytes take
    // its place.
    uint32_t crc = OggChecksum(data, 22);
    crc = OggChecksum(kZero, 4, crc);
    crc = OggChecksum(data + 26, length - 26, crc);
    return crc == Le32(data + 22) ? length : 0;
}

cOggPageCheck::sStream* cOggPageCheck::Find(uint32_t serial)
{
    for (sStream& s : streams)
        if (s.serial == serial) return &s;
    return nullptr;
}

bool cOggPageCheck::Accept(const uint8_t* page, size_t size)
{
    if (page[4] != 0) return false; // a version this reader does not know
    const uint8_t flags = page[5];
    const int64_t granule = Le64(page + 6);
    const uint32_t serial = Le32(page + 14);
    const uint32_t sequence = Le32(page + 18);
    const bool known =
        Find(serial) || std::find(oldSerials.begin(), oldSerials.end(), serial) != oldSerials.end();

    if (flags & kFlagBos)
    {
        if (known) return false;
        // Before any data page, another beginning page joins the current link as a grouped stream.
        if (streams.empty() || dataSeen)
        {
            // A new link.
            if (links >= kMaxLinks) return false;
            for (const sStream& s : streams)
                oldSerials.push_back(s.serial);
            streams.clear();
            dataSeen = false;
            linkStart = kept;
            ++links;
        }
        if (streams.size() >= kMaxStreams) return false;
        if (links == 1)
        {
            const eOggCodec codec = CodecOf(page, size);
            if (firstCodec == eOggCodec::None) firstCodec = codec;
            hasVorbis = hasVorbis || codec == eOggCodec::Vorbis;
        }
        sStream s;
        s.serial = serial;
        // In 64 bits, sequence 0xFFFFFFFF gives 0x100000000, which no later page reaches; 32 bits
        // would wrap to 0 and let every page pass.
        s.nextSequence = uint64_t(sequence) + 1;
        s.granule = granule >= 0 ? granule : 0;
        s.ended = (flags & kFlagEos) != 0;
        streams.push_back(s);
        return true;
    }

    sStream* s = Find(serial);
    // Gaps are let through: with 5 expected, 7 passes and makes 8 the next, so a late 6 is
    // dropped.
    if (!s || s->ended || sequence < s->nextSequence) return false;
    // -1 marks a page on which no packet ends, so there is no position to compare or remember.
    if (granule != -1)
    {
        if (granule < s->granule) return false;
        s->granule = granule;
    }
    s->nextSequence = uint64_t(sequence) + 1;
    s->ended = (flags & kFlagEos) != 0;
    dataSeen = true;
    return true;
}

bool cOggPageCheck::Scan(uint8_t* data, size_t available, bool final)
{
    if (stopped) return false;
    while (scan < available)
    {
        const size_t at = FindCapture(data, scan, available);
        if (at == available)
        {
            // A capture pattern may be split across two reads.
            scan = std::max(scan, available >= 3 ? available - 3 : 0);
            if (final) scan = available;
            break;
        }
        const size_t claimed = ClaimedLength(data + at, available - at);
        if (!final && (claimed == 0 || claimed > available - at))
        {
            scan = at; // the rest of the page is still to come
            break;
        }
        const size_t length = OggPageAt(data + at, available - at);
        if (length == 0)
        {
            // Moves one byte only, since the claimed length may itself be damaged and a good page
            // may start inside it.
            scan = at + 1;
            continue;
        }
        if (Accept(data + at, length))
        {
            // kept never exceeds at, so packing overwrites only bytes already scanned; the two
            // ranges may overlap, hence memmove.
            if (kept != at) std::memmove(data + kept, data + at, length);
            kept += length;
            lastEnd = at + length;
            ++pagesKept;
        }
        else
            ++pagesDropped;
        scan = at + length;
        if (scan - lastEnd > kMaxGap) break;
    }
    // Dropped pages count towards the gap too, because only a kept page moves lastEnd.
    if (scan > lastEnd + kMaxGap)
    {
        stopped = true;
        return false;
    }
    return true;
}

// Bytes not yet scanned stay at their file offsets, so the caller appends at available and must
// not reload earlier bytes.
bool cOggPageCheck::Take(uint8_t* data, size_t available)
{
    return Scan(data, available, false);
}

size_t cOggPageCheck::Finish(uint8_t* data, size_t available)
{
    Scan(data, available, true);
    // A last link with only beginning pages is cut off again, unless it is the sole link.
    if (!dataSeen && links > 1) kept = linkStart;

    // Any valid page that starts inside a kept page ends the stream before that page.
    size_t page = 0;
    size_t from = 0;
    for (;;)
    {
        const size_t at = FindCapture(data, from, kept);
        if (at == kept) break;
        // Walks page by page to the kept page that contains at; kept holds whole pages only, so
        // each step is at least a header long.
        while (page + ClaimedLength(data + page, kept - page) <= at)
            page += ClaimedLength(data + page, kept - page);
        if (at != page && OggPageAt(data + at, kept - at))
        {
            endedAt = page;
            kept = page;
            break;
        }
        from = at + 1;
    }
    return kept;
}
