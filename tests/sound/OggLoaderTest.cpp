// The Ogg loader: opening, loop points and their jumps, and damaged files.
#include "sound/OggTestPages.h"
#include "sound/SoundFixture.h"

#include <ogg/ogg.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace
{

class cOggLoaderTest : public cSoundTest
{
  protected:
    // Decodes frames of PCM with the loop flag as given.
    static std::vector<int16_t> DecodeFrames(cOggLoader& loader, int64_t frames, bool* full = nullptr)
    {
        std::vector<int16_t> pcm(static_cast<size_t>(frames) * loader.channels, 1234);
        const bool ok = loader.Decode(pcm.data(), static_cast<int32_t>(pcm.size() * 2));
        if (full) *full = ok;
        return pcm;
    }

    static std::vector<int16_t> Slice(const std::vector<int16_t>& pcm, int64_t fromFrame, int64_t frames,
                                      int ch = 2)
    {
        return std::vector<int16_t>(pcm.begin() + fromFrame * ch, pcm.begin() + (fromFrame + frames) * ch);
    }
};

TEST_F(cOggLoaderTest, FileWithoutCommentsLoopsBackToTheFirstSample)
{
    WriteOgg("bgm", "plain.ogg", Chirp(22050, 2));
    const std::vector<int16_t> once = Decoded("bgm", "plain.ogg");
    ASSERT_EQ(once.size(), 22050u * 2);

    cOggLoader loader;
    ASSERT_TRUE(loader.Open("bgm", "plain.ogg"));
    EXPECT_EQ(loader.channels, 2);
    EXPECT_EQ(loader.rate, 44100);
    EXPECT_EQ(loader.loopStart, 0);
    EXPECT_EQ(loader.loopEnd, 0);
    loader.loop = true;
    bool full = false;
    const std::vector<int16_t> twice = DecodeFrames(loader, 22050 * 2 + 100, &full);
    EXPECT_TRUE(full);
    EXPECT_EQ(Slice(twice, 0, 22050), once);
    EXPECT_EQ(Slice(twice, 22050, 22050), once);
    EXPECT_EQ(Slice(twice, 44100, 100), Slice(once, 0, 100));
}

TEST_F(cOggLoaderTest, WithoutTheLoopFlagTheStreamEndsInSilence)
{
    WriteOgg("se", "short.ogg", Chirp(4410, 1), 1);
    cOggLoader loader;
    ASSERT_TRUE(loader.Open("se", "short.ogg"));
    bool full = true;
    const std::vector<int16_t> pcm = DecodeFrames(loader, 8000, &full);
    EXPECT_FALSE(full);
    EXPECT_NE(Rms(Slice(pcm, 0, 4410, 1)), 0);
    EXPECT_EQ(Rms(Slice(pcm, 4410, 8000 - 4410, 1)), 0);
}

// A two-second loop region inside a three-second piece: from the end point the stream goes on
// at the start point with no sample lost or repeated, as often as the buffer needs.
TEST_F(cOggLoaderTest, LoopPointsJumpFromEndToStartSampleExactly)
{
    WriteOgg("bgm", "loop.ogg", Chirp(3 * 44100, 2), 2, 44100, {{"START", "44100"}, {"end", "88200"}});
    const std::vector<int16_t> ref = Decoded("bgm", "loop.ogg");
    cOggLoader loader;
    ASSERT_TRUE(loader.Open("bgm", "loop.ogg"));
    EXPECT_EQ(loader.loopStart, 44100);
    EXPECT_EQ(loader.loopEnd, 88200);
    loader.loop = true;
    // 4.5 seconds in one call: two jumps.
    bool full = false;
    const std::vector<int16_t> out = DecodeFrames(loader, 4 * 44100 + 22050, &full);
    EXPECT_TRUE(full);
    EXPECT_EQ(Slice(out, 0, 88200), Slice(ref, 0, 88200));
    EXPECT_EQ(Slice(out, 88200, 44100), Slice(ref, 44100, 44100));
    EXPECT_EQ(Slice(out, 132300, 44100), Slice(ref, 44100, 44100));
    EXPECT_EQ(Slice(out, 176400, 22050), Slice(ref, 44100, 22050));

    // Small reads across the join, as the ring buffer's halves cross it, give the same.
    cOggLoader again;
    ASSERT_TRUE(again.Open("bgm", "loop.ogg"));
    again.loop = true;
    std::vector<int16_t> pieces;
    for (int i = 0; i < 100; ++i)
    {
        std::vector<int16_t> piece = DecodeFrames(again, 1999);
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(Slice(pieces, 0, 132300), Slice(out, 0, 132300));
}

TEST_F(cOggLoaderTest, LoopPointsOutsideTheStreamAreIgnored)
{
    const struct
    {
        const char* start;
        const char* end;
        int32_t wantStart, wantEnd;
    } cases[] = {
        {"1000", "", 1000, 0},        // only a start: loops to the end of the stream
        {"", "20000", 0, 20000},      // only an end
        {"5000", "5000", 0, 0},       // empty region
        {"6000", "5000", 0, 0},       // end before start
        {"-1", "5000", 0, 0},         // negative start
        {"1000", "22051", 1000, 0},   // end past the stream's length: to the end
        {"1000", "0", 1000, 0},       // end 0: no loop end
        {"0", "-5", 0, 0},            // negative end
        {"0", "22050", 0, 22050},     // end exactly at the length
        {"x", "", 0, 0},              // not a number
        {"99999999999999", "", 0, 0}, // beyond 32 bits
        {"22050", "", 0, 0},          // start at the very end
    };
    for (const auto& c : cases)
    {
        tComments comments;
        if (*c.start) comments.push_back({"start", c.start});
        if (*c.end) comments.push_back({"end", c.end});
        WriteOgg("bgm", "points.ogg", Chirp(22050, 2), 2, 44100, comments);
        cOggLoader loader;
        ASSERT_TRUE(loader.Open("bgm", "points.ogg"));
        EXPECT_EQ(loader.loopStart, c.wantStart) << c.start << " " << c.end;
        EXPECT_EQ(loader.loopEnd, c.wantEnd) << c.start << " " << c.end;
        // Whatever the points, a looping decode fills its buffer and returns.
        loader.loop = true;
        bool full = false;
        DecodeFrames(loader, 50000, &full);
        EXPECT_TRUE(full) << c.start << " " << c.end;
    }
}

// Without a usable end point the stream plays to its end and goes on at the start point.
TEST_F(cOggLoaderTest, LoopStartHoldsWhenTheEndIsZeroOrPastTheStream)
{
    for (const char* end : {"0", "22051", "99999999999999"})
    {
        WriteOgg("bgm", "points.ogg", Chirp(22050, 2), 2, 44100, {{"start", "1000"}, {"end", end}});
        const std::vector<int16_t> ref = Decoded("bgm", "points.ogg");
        cOggLoader loader;
        ASSERT_TRUE(loader.Open("bgm", "points.ogg"));
        loader.loop = true;
        const std::vector<int16_t> out = DecodeFrames(loader, 22050 + 2 * 21050);
        EXPECT_EQ(Slice(out, 0, 22050), ref) << end;
        EXPECT_EQ(Slice(out, 22050, 21050), Slice(ref, 1000, 21050)) << end;
        EXPECT_EQ(Slice(out, 43100, 21050), Slice(ref, 1000, 21050)) << end;
    }
}

// A loop region of one frame, or a few, in a long piece: the work of a buffer's worth stays
// that of a buffer (no seek per repeat), and the region repeats sample for sample.
TEST_F(cOggLoaderTest, ShortLoopRegionsCostNoSeekPerRepeat)
{
    WriteOgg("bgm", "long.ogg", Chirp(10 * 44100, 2), 2, 44100);
    const std::vector<int16_t> ref = Decoded("bgm", "long.ogg");
    for (int32_t length : {1, 7, 4410})
    {
        const int32_t start = 5 * 44100;
        WriteOgg("bgm", "short.ogg", Chirp(10 * 44100, 2), 2, 44100,
                 {{"start", std::to_string(start)}, {"end", std::to_string(start + length)}});
        cOggLoader loader;
        ASSERT_TRUE(loader.Open("bgm", "short.ogg"));
        loader.loop = true;
        // Two halves of the music ring buffer.
        std::vector<int16_t> out = DecodeFrames(loader, 110250);
        const std::vector<int16_t> more = DecodeFrames(loader, 110250);
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_LE(loader.seeks, 2u) << length;
        const std::vector<int16_t> region = Slice(ref, start, length);
        for (int64_t f = start + length; f + length <= 220500; f += length)
            ASSERT_EQ(Slice(out, f, length), region) << length << " at " << f;
    }
}

// Junk after the last page: the stream ends at that page, and the file is not read to its end.
TEST_F(cOggLoaderTest, JunkAfterTheLastPageIsNeitherDecodedNorReadWhole)
{
    const std::string ogg = WriteOgg("se", "hit.ogg", Chirp(4410, 2));
    const std::vector<int16_t> ref = Decoded("se", "hit.ogg");
    for (char junk : {'\0', 'O'})
    {
        temp.Write("data/se/junk.ogg", ogg + std::string(16u << 20, junk));
        cOggLoader loader;
        ASSERT_TRUE(loader.Open("se", "junk.ogg"));
        EXPECT_EQ(static_cast<size_t>(loader.stream.size), ogg.size());
        EXPECT_LE(loader.bytesRead, ogg.size() + cOggPageCheck::kMaxGap + 2 * cOggLoader::kReadPiece);
        EXPECT_EQ(loader.TotalFrames(), 4410);
        EXPECT_EQ(DecodeFrames(loader, 4410), ref);
    }
}

// The file that took libogg into a negative move after the loop's seek back to the start:
// a page of the first stream after the next link's first page, damaged pages, a valid page
// hidden inside a damaged one. Its pages are cleaned before the decoder sees them.
TEST_F(cOggLoaderTest, TheFileThatCrashedTheDecoderIsSafeToLoop)
{
    std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/data/ogg-after-seek-crash.ogg",
                     std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 4896u);
    temp.Write("data/bgm/crash.ogg", bytes);
    cOggLoader loader;
    if (loader.Open("bgm", "crash.ogg"))
    {
        loader.loop = true;
        for (int i = 0; i < 8; ++i)
            DecodeFrames(loader, 4000);
    }
    else
        EXPECT_NE(Log().find("sound bgm\\crash.ogg not played"), std::string::npos) << Log();
    PlayBgm("crash.ogg", true);
    Play(12000);
    StopBgm(false);
}

// A chained file whose second link has another format: the sound ends at the boundary (and a
// loop goes back to its start); a link in the same format plays on.
TEST_F(cOggLoaderTest, ChainedLinksInAnotherFormatEndTheSound)
{
    const std::vector<int16_t> first = Chirp(8820, 2);
    const std::vector<uint8_t> a = mSynth::EncodeOgg(first, 2, 44100);
    std::string chain(a.begin(), a.end());
    const std::string link1 = chain;
    const struct
    {
        std::vector<int16_t> pcm;
        int channels, rate;
        bool playsOn;
    } links[] = {
        {Chirp(4410, 1), 1, 44100, false},
        {Chirp(4410, 2, 22050), 2, 22050, false},
        {Chirp(4410, 2), 2, 44100, true},
    };
    for (const auto& l : links)
    {
        const std::vector<uint8_t> b = mSynth::EncodeOgg(l.pcm, l.channels, l.rate);
        std::string second;
        for (const std::string& page : mOggTest::Pages(std::string(b.begin(), b.end())))
            second += mOggTest::WithSerial(page, 77);
        temp.Write("data/bgm/chain.ogg", link1 + second);
        temp.Write("data/bgm/one.ogg", link1);
        const std::vector<int16_t> ref = Decoded("bgm", "one.ogg");
        for (bool loop : {false, true})
        {
            cOggLoader loader;
            ASSERT_TRUE(loader.Open("bgm", "chain.ogg"));
            EXPECT_EQ(loader.channels, 2);
            EXPECT_EQ(loader.TotalFrames(), l.playsOn ? 8820 + 4410 : 8820);
            loader.loop = loop;
            bool full = true;
            const std::vector<int16_t> out = DecodeFrames(loader, 8820 + 4410, &full);
            EXPECT_EQ(Slice(out, 0, 8820), ref) << l.channels << " " << l.rate << " " << loop;
            if (l.playsOn)
            {
                EXPECT_TRUE(full);
                EXPECT_NE(Rms(Slice(out, 8820, 4410)), 0);
            }
            else if (loop)
                EXPECT_EQ(Slice(out, 8820, 4410), Slice(ref, 0, 4410)) << l.channels << " " << l.rate;
            else
            {
                EXPECT_FALSE(full);
                EXPECT_EQ(Rms(Slice(out, 8820, 4410)), 0) << l.channels << " " << l.rate;
            }
        }
    }
}

// More than two channels come out as stereo: fronts and surrounds to their sides, the centre
// to both, the low-frequency channel left out, each side scaled so the mix cannot clip.
TEST_F(cOggLoaderTest, FilesOfMoreChannelsAreMixedDownToStereo)
{
    const struct
    {
        int channels;
        int loud;           // the one channel that holds the tone
        double left, right; // its share on each side
    } cases[] = {
        {3, 1, 0.70710678 / 1.70710678, 0.70710678 / 1.70710678}, // the centre of L C R
        {4, 3, 0, 0.70710678 / 1.70710678},                       // rear right
        {6, 0, 1 / 2.41421356, 0},                                // front left of 5.1
        {6, 5, 0, 0},                                             // the low-frequency channel
    };
    for (const auto& c : cases)
    {
        const std::vector<int16_t> tone = mSynth::Tone(440, 16000, 22050, 1, 44100);
        std::vector<int16_t> pcm(tone.size() * c.channels, 0);
        for (size_t i = 0; i < tone.size(); ++i)
            pcm[i * c.channels + c.loud] = tone[i];
        WriteOgg("se", "many.ogg", pcm, c.channels);
        cOggLoader loader;
        ASSERT_TRUE(loader.Open("se", "many.ogg"));
        EXPECT_EQ(loader.channels, 2);
        EXPECT_EQ(loader.sourceChannels, c.channels);
        const std::vector<int16_t> out = DecodeFrames(loader, 22050);
        std::vector<int16_t> left, right;
        for (size_t i = 2000; i < 20000; ++i)
        {
            left.push_back(out[2 * i]);
            right.push_back(out[2 * i + 1]);
        }
        const double level = 16000 / std::sqrt(2.0);
        EXPECT_NEAR(Rms(left) / level, c.left, 0.03) << c.channels << " " << c.loud;
        EXPECT_NEAR(Rms(right) / level, c.right, 0.03) << c.channels << " " << c.loud;
    }
    // Played as a sound effect, it is heard.
    WriteOgg("se", "six.ogg", Chirp(4410, 6), 6);
    ASSERT_TRUE(PlaySe("six.ogg"));
    Play(200);
    EXPECT_GT(Rms(Captured(0, 4410)), 1000);
}

// Each sound that will not play leaves its name and the reason in the log.
TEST_F(cOggLoaderTest, RefusedSoundsAreLoggedWithTheReason)
{
    using mOggTest::Page;
    const std::string ogg = WriteOgg("se", "good.ogg", Chirp(4410, 2));
    const std::vector<std::string> pages = mOggTest::Pages(ogg);
    ASSERT_GE(pages.size(), 3u);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.ogg", "", "the file is empty"},
        {"text.ogg", "This is not an Ogg Vorbis stream at all.", "not an Ogg file"},
        {"opus.ogg", Page(3, 0, mOggTest::kBos, 0, "OpusHead\x01\x02") + Page(3, 1, 0, 0, "OpusTags"),
         "Opus in Ogg, not Vorbis"},
        {"flac.ogg",
         Page(3, 0, mOggTest::kBos, 0,
              std::string("\x7F"
                          "FLAC\x01\x00",
                          7)),
         "FLAC in Ogg, not Vorbis"},
        {"theora.ogg", Page(3, 0, mOggTest::kBos, 0, std::string("\x80theora", 7)),
         "Theora in Ogg, not Vorbis"},
        {"headers.ogg", pages[0] + pages[1], "it holds no sound"},
        {"first.ogg", pages[0], "its Vorbis headers are damaged or missing"},
    };
    for (const auto& c : cases)
    {
        temp.Write(std::string("data/se/") + c.name, c.bytes);
        cOggLoader loader;
        EXPECT_FALSE(loader.Open("se", c.name)) << c.name;
        EXPECT_FALSE(PlaySe(c.name)) << c.name;
        const std::string line = std::string("sound se\\") + c.name + " not played: " + c.reason;
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
    }
}

TEST_F(cOggLoaderTest, FilesThatAreNotOggVorbisDoNotOpen)
{
    temp.Write("data/se/empty.ogg", "");
    temp.Write("data/se/text.ogg", "This is not an Ogg Vorbis stream at all.");
    const std::string ogg = WriteOgg("se", "good.ogg", Chirp(1000, 1), 1);
    temp.Write("data/se/headonly.ogg", ogg.substr(0, 30));
    for (const char* name : {"empty.ogg", "text.ogg", "headonly.ogg", "missing.ogg", ""})
    {
        cOggLoader loader;
        EXPECT_FALSE(loader.Open("se", name)) << name;
        EXPECT_FALSE(loader.IsOpen());
        EXPECT_EQ(loader.stream.data, nullptr);
    }
    cOggLoader loader;
    EXPECT_FALSE(loader.Open("se", nullptr));
    // A failed open also closes what was open before.
    ASSERT_TRUE(loader.Open("se", "good.ogg"));
    EXPECT_FALSE(loader.Open("se", "text.ogg"));
    EXPECT_FALSE(loader.IsOpen());
}

TEST_F(cOggLoaderTest, DecodeOnAClosedLoaderGivesSilence)
{
    cOggLoader loader;
    std::vector<int16_t> pcm(1000, 77);
    EXPECT_FALSE(loader.Decode(pcm.data(), 2000));
    EXPECT_EQ(Rms(pcm), 0);
    EXPECT_FALSE(loader.Decode(nullptr, 100));
    EXPECT_FALSE(loader.Decode(pcm.data(), 0));
}

TEST_F(cOggLoaderTest, DamagedFilesEndWithoutHanging)
{
    const std::string ogg = WriteOgg("bgm", "good.ogg", Chirp(3 * 44100, 2));
    std::string truncated = ogg.substr(0, ogg.size() / 2);
    temp.Write("data/bgm/truncated.ogg", truncated);
    std::string flipped = ogg;
    for (size_t i = 200; i < flipped.size(); i += 97)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    temp.Write("data/bgm/flipped.ogg", flipped);
    std::string zeroed = ogg;
    std::memset(&zeroed[ogg.size() / 3], 0, ogg.size() / 3);
    temp.Write("data/bgm/zeroed.ogg", zeroed);

    for (const char* name : {"truncated.ogg", "flipped.ogg", "zeroed.ogg"})
        for (bool loop : {false, true})
        {
            cOggLoader loader;
            if (!loader.Open("bgm", name)) continue;
            loader.loop = loop;
            for (int i = 0; i < 4; ++i)
                DecodeFrames(loader, 2 * 44100);
            SUCCEED() << name;
        }
}

} // namespace
