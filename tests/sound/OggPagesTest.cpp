// The page check: what of a file's pages reaches the decoder.
#include "sound/OggTestPages.h"

#include <gtest/gtest.h>

namespace
{

using namespace mOggTest;

// Builds small Ogg files from hand-made pages, runs them through cOggPageCheck and compares the
// bytes it keeps, or the codecs it reports, with what is expected. Take gets the same buffer each
// time with a growing count of valid bytes, until it returns false or the file is used up; Finish
// then gives the length kept at the front of that buffer. The expected text is the wanted pages
// joined unchanged, so a lost, altered or reordered page fails the comparison.
const std::string kVorbisHead = std::string("\x01vorbis", 7) + std::string(23, '\x11');

// Runs the check over a file handed over all at once or a few bytes at a time.
std::string Clean(std::string file, size_t piece, cOggPageCheck* out = nullptr)
{
    cOggPageCheck check;
    // The kept bytes are read back from this same buffer, so file is a copy of the caller's string
    // and must not be resized while data points into it.
    uint8_t* data = reinterpret_cast<uint8_t*>(file.data());
    size_t available = 0;
    while (available < file.size())
    {
        // A running total, not the size of the new piece: 20 bytes in pieces of 7 give 7, 14, 20.
        available = std::min(file.size(), available + piece);
        if (!check.Take(data, available)) break;
    }
    const size_t kept = check.Finish(data, available);
    // Copied only after Finish, so the caller sees the final state.
    if (out) *out = check;
    return file.substr(0, kept);
}

TEST(OggPageCheck, KeepsACleanChainAndDropsWhatAForwardReaderWouldNotFollow)
{
    const std::string a0 = Page(1, 0, kBos, 0, kVorbisHead);
    const std::string a1 = Page(1, 1, 0, 100, std::string(300, 'a'));
    const std::string a2 = Page(1, 2, kEos, 200, std::string(40, 'b'));
    // The second link counts afresh: b1 at granule 50 comes after a2 at 200 and is still kept.
    const std::string b0 = Page(2, 0, kBos, 0, kVorbisHead);
    const std::string b1 = Page(2, 1, kEos, 50, std::string(60, 'c'));
    const std::string t0 = Page(3, 0, kBos, 0, std::string("\x80theora", 7) + "xyz");
    const std::string t1 = Page(3, 1, 0, 7, "frame");
    std::string badSum = a1;
    // The 300-byte body needs two lacing bytes, so it starts at 29 and byte 40 lies inside it. The
    // page is not resealed, which leaves its checksum wrong.
    badSum[40] ^= 1;
    // A page of the first link whose body holds a whole valid page of the second.
    const std::string hiding = Page(1, 2, kEos, 200, "junk" + b1 + "junk");

    // A refused page must not use up its sequence number: after page 2 at granule 99 is dropped
    // for falling below 100, a2, also page 2, is still kept.
    const struct
    {
        const char* what;
        std::vector<std::string> file, kept;
    } cases[] = {
        {"a chain of two links", {a0, a1, a2, b0, b1}, {a0, a1, a2, b0, b1}},
        {"bytes between pages",
         {"ID3 tag", a0, "\x00\x01 noise", a1, std::string(5000, 'z'), a2},
         {a0, a1, a2}},
        {"a damaged page", {a0, badSum, a1, a2}, {a0, a1, a2}},
        {"a page cut short at the end", {a0, a1, a2.substr(0, a2.size() - 3)}, {a0, a1}},
        {"a page of the first link after the second began", {a0, a1, b0, a2, b1}, {a0, a1, b0, b1}},
        {"a page again", {a0, a1, a1, a2}, {a0, a1, a2}},
        {"a granule position going back", {a0, a1, Page(1, 2, 0, 99, "x"), a2}, {a0, a1, a2}},
        {"a page after its stream ended", {a0, a1, a2, Page(1, 3, 0, 300, "x")}, {a0, a1, a2}},
        {"a page of a stream never begun", {a0, Page(9, 1, 0, 5, "x"), a1, a2}, {a0, a1, a2}},
        {"a second link reusing the first's number",
         {a0, a1, a2, WithSerial(b0, 1), WithSerial(b1, 1)},
         {a0, a1, a2}},
        {"grouped streams", {t0, a0, t1, a1, a2}, {t0, a0, t1, a1, a2}},
        {"a last link of first pages only", {a0, a1, a2, b0}, {a0, a1, a2}},
        {"a page hiding another", {a0, a1, hiding, b0, b1}, {a0, a1}},
        {"no page at all", {std::string(10000, 'O') + "OggS"}, {}},
    };
    for (const auto& c : cases)
    {
        std::string file, want;
        for (const std::string& p : c.file)
            file += p;
        for (const std::string& p : c.kept)
            want += p;
        // The first size hands over everything in one call; 7 and 1 split even the 27-byte page
        // header across calls, and the result must be the same.
        for (size_t piece : {file.size() + 1, size_t(7), size_t(1)})
            EXPECT_EQ(Clean(file, piece), want) << c.what << ", in pieces of " << piece;
    }
}

TEST(OggPageCheck, TellsTheCodecsOfTheFirstLink)
{
    const struct
    {
        // The explicit length of 7 keeps the zero byte at the end of the FLAC head, and its
        // literal is split so that the F is not read as another hex digit of \x7F.
        std::string head;
        eOggCodec codec;
    } cases[] = {
        {kVorbisHead, eOggCodec::Vorbis},
        {"OpusHead\x01\x02", eOggCodec::Opus},
        {std::string("\x7F"
                     "FLAC\x01\x00",
                     7),
         eOggCodec::Flac},
        {std::string("\x80theora", 7), eOggCodec::Theora},
        {"Speex   1.2", eOggCodec::Speex},
        {"whatever", eOggCodec::Other},
    };
    for (const auto& c : cases)
    {
        const std::string file = Page(5, 0, kBos, 0, c.head) + Page(5, 1, kEos, 10, "x");
        cOggPageCheck check;
        Clean(file, file.size(), &check);
        EXPECT_EQ(check.firstCodec, c.codec) << OggCodecName(c.codec);
        EXPECT_EQ(check.hasVorbis, c.codec == eOggCodec::Vorbis);
    }
    // A Vorbis stream grouped after another codec's.
    const std::string grouped = Page(5, 0, kBos, 0, "OpusHead") + Page(6, 0, kBos, 0, kVorbisHead);
    cOggPageCheck check;
    // Both pages are first pages, so the codecs must be known without any data page.
    Clean(grouped, grouped.size(), &check);
    EXPECT_EQ(check.firstCodec, eOggCodec::Opus);
    EXPECT_TRUE(check.hasVorbis);
}

// Junk after the last page: the search gives up a bounded distance past it.
TEST(OggPageCheck, StopsTakingBytesFarPastTheLastPage)
{
    const std::string pages = Page(1, 0, kBos, 0, kVorbisHead) + Page(1, 1, kEos, 10, "x");
    // The padding must stay longer than kMaxGap plus one step, or the bound below would hold even
    // if Take never refused.
    std::string file = pages + std::string(8u << 20, '\0');
    cOggPageCheck check;
    uint8_t* data = reinterpret_cast<uint8_t*>(file.data());
    size_t available = 0;
    while (available < file.size())
    {
        available = std::min(file.size(), available + (64u << 10));
        if (!check.Take(data, available)) break;
    }
    // Take can refuse only once per 64 KiB step, hence one step of slack beyond the gap.
    EXPECT_LE(available, pages.size() + cOggPageCheck::kMaxGap + (64u << 10));
    EXPECT_EQ(check.Finish(data, available), pages.size());
}

} // namespace
