// The page check of an Ogg file held in memory, before the decoder sees it.
//
// vorbisfile reads a file forwards, backwards and from the middle (its seeks bisect the
// file), and it takes the page structure on trust: a page of one stream after the next
// chain link has begun, or a valid page hidden inside another page's body where only a
// seek finds it, leaves its stream state inconsistent, and libogg then moves a negative
// length. The check rebuilds the file in place as a clean chain that every way of reading
// sees alike:
//  - only whole pages with a correct checksum are kept; bytes between pages, damaged pages
//    and a cut last page are dropped (a forward reader skips them too);
//  - a link is its beginning-of-stream pages (several for grouped streams) and then pages of
//    those streams only; a page of any other stream, one after its stream's end, one whose
//    sequence number or granule position goes back, is dropped;
//  - a new link must not reuse a stream number of the file;
//  - the kept bytes hold no valid page anywhere but at a page start; the stream ends before
//    a page that hides one;
//  - the stream ends at its last page, so what follows it is never handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Ogg's page checksum (CRC-32, polynomial 0x04C11DB7, no reflection, initial value 0).
uint32_t OggChecksum(const uint8_t* data, size_t size, uint32_t crc = 0);

enum class eOggCodec : uint8_t
{
    None, // no beginning-of-stream page
    Vorbis,
    Opus,
    Flac,
    Theora,
    Speex,
    Other,
};
const char* OggCodecName(eOggCodec codec);

class cOggPageCheck
{
  public:
    // Takes the next bytes of the file: data holds the file's first `available` bytes (the
    // same buffer on every call, growing), and the kept pages are moved to its front.
    // Returns false once nothing that follows can be kept (the rest need not be read).
    bool Take(uint8_t* data, size_t available);
    // The file is read (available bytes of it): takes what is left, checks the kept pages
    // for hidden ones and returns the length of the clean stream at the front of data.
    size_t Finish(uint8_t* data, size_t available);

    // The codec of the first link's first beginning-of-stream page, and whether any stream
    // of the first link is Vorbis.
    eOggCodec firstCodec = eOggCodec::None;
    bool hasVorbis = false;
    uint32_t pagesKept = 0;
    uint32_t pagesDropped = 0;
    // Where the stream was ended before a page hiding another (an offset of the clean
    // stream), or 0.
    size_t endedAt = 0;

    // Bytes without a page that end the search: junk this long after the last page ends it.
    static constexpr size_t kMaxGap = 1u << 20;
    // Streams of one link, and links of one file, that are followed at most.
    static constexpr size_t kMaxStreams = 8;
    static constexpr size_t kMaxLinks = 256;

  private:
    struct sStream
    {
        uint32_t serial = 0;
        uint64_t nextSequence = 0;
        int64_t granule = -1;
        bool ended = false;
    };

    // Whether the page at data + at (size bytes) joins the stream.
    bool Accept(const uint8_t* page, size_t size);
    bool Scan(uint8_t* data, size_t available, bool final);
    sStream* Find(uint32_t serial);

    size_t scan = 0;      // the next byte of the file to look at
    size_t kept = 0;      // bytes kept at the front
    size_t lastEnd = 0;   // the file offset after the last kept page
    size_t linkStart = 0; // where the current link begins among the kept bytes
    bool stopped = false;
    bool dataSeen = false; // the current link has pages past its beginning-of-stream pages
    uint32_t links = 0;
    std::vector<sStream> streams;     // the current link's
    std::vector<uint32_t> oldSerials; // of the links before it
};

// The size of the whole page at data (a capture pattern, a header, a body, a correct
// checksum) within size bytes; 0 when there is none.
size_t OggPageAt(const uint8_t* data, size_t size);
