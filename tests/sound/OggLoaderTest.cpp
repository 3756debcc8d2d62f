// The Ogg loader: opening, loop points and their jumps, and damaged files.
#include "sound/SoundFixture.h"

#include <ogg/ogg.h>

#include <cstring>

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
        {"0", "22051", 0, 0},         // end past the stream's length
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
