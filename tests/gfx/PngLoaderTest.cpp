#include "gfx/PngDecode.h"
#include "gfx/PngFilters.h"
#include "gfx/PngTestFiles.h"
#include "platform/Compression.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

using namespace mPngTest;

namespace
{
sPngPlan Plan(uint8_t colourType, uint32_t width, uint32_t height, uint32_t seed = 1)
{
    sPngPlan plan;
    plan.colourType = colourType;
    plan.width = width;
    plan.height = height;
    plan.samples = RandomSamples(size_t(width) * height * SamplesPerPixel(colourType), seed);
    plan.filters = {0, 1, 2, 3, 4};
    if (colourType == 3)
    {
        plan.palette = RandomSamples(256 * 3, seed + 100);
    }
    return plan;
}

uint8_t ExpectedType(uint8_t colourType)
{
    switch (colourType)
    {
    case 0:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 4;
    }
}
} // namespace

TEST(PngLoader, OnePixelTakesTheSpriteByteOrder)
{
    sPngPlan rgb;
    rgb.colourType = 2;
    rgb.samples = {0x10, 0x20, 0x30};
    sDecoded d = DecodeWithLoader(Build(rgb));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.type, 3);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0x30, 0x20, 0x10}));

    sPngPlan rgba;
    rgba.colourType = 6;
    rgba.samples = {0x10, 0x20, 0x30, 0x80};
    d = DecodeWithLoader(Build(rgba));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.type, 4);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0x80, 0x30, 0x20, 0x10}));
}

// Every accepted colour type at several sizes, each row cycling through the five filters,
// decodes to the samples written, and to what libpng reads from the same file.
TEST(PngLoader, AcceptedTypesAndAllFiltersMatchTheSamples)
{
    const uint8_t colourTypes[] = {0, 2, 3, 6};
    const uint32_t sizes[][2] = {{1, 1}, {1, 7}, {5, 1}, {3, 5}, {17, 11}, {64, 33}, {257, 9}};
    uint32_t seed = 1;
    for (uint8_t colourType : colourTypes)
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(testing::Message()
                         << "colour type " << int(colourType) << ", " << size[0] << "x" << size[1]);
            const sPngPlan plan = Plan(colourType, size[0], size[1], seed++);
            const std::string file = Build(plan);
            const sDecoded d = DecodeWithLoader(file);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.type, ExpectedType(colourType));
            EXPECT_EQ(d.width, int32_t(size[0]));
            EXPECT_EQ(d.height, int32_t(size[1]));
            EXPECT_EQ(ToFileOrder(d), plan.samples);
#ifdef KESTRUNE_HAVE_LIBPNG
            std::vector<uint8_t> reference;
            ASSERT_TRUE(DecodeWithLibpng(file, reference));
            EXPECT_EQ(ToFileOrder(d), reference);
#endif
        }
}

// Small sample values make a, b and c equal or equally near the prediction all the time,
// which is where a wrong tie order shows.
TEST(PngLoader, PaethTiesReconstructExactly)
{
    for (uint8_t colourType : {0, 2, 6})
    {
        sPngPlan plan = Plan(colourType, 40, 12);
        std::mt19937 rng(7);
        for (auto& s : plan.samples)
            s = uint8_t(rng() % 3);
        // Some rows all equal, so that a, b and c are equal across the whole row.
        for (size_t i = 0; i < plan.samples.size() / 4; ++i)
            plan.samples[i] = 2;
        plan.filters = {4};
        const std::string file = Build(plan);
        const sDecoded d = DecodeWithLoader(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(ToFileOrder(d), plan.samples) << "colour type " << int(colourType);
#ifdef KESTRUNE_HAVE_LIBPNG
        std::vector<uint8_t> reference;
        ASSERT_TRUE(DecodeWithLibpng(file, reference));
        EXPECT_EQ(ToFileOrder(d), reference);
#endif
    }
}

TEST(PngLoader, UndefinedFilterTypeLeavesTheRowAsStored)
{
    sPngPlan plan = Plan(2, 9, 3);
    plan.filters = {5, 200, 0};
    const sDecoded d = DecodeWithLoader(Build(plan));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(ToFileOrder(d), plan.samples);
}

#ifdef KESTRUNE_HAVE_LIBPNG
// Files written by libpng with its own filter choice decode to the samples.
TEST(PngLoader, FilesWrittenByLibpngDecode)
{
    const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE,
                               PNG_COLOR_TYPE_RGBA};
    uint32_t seed = 50;
    for (int colourType : colourTypes)
    {
        const sPngPlan plan = Plan(uint8_t(colourType), 123, 45, seed++);
        const std::string file =
            EncodeWithLibpng(plan.width, plan.height, colourType, plan.samples, plan.palette);
        ASSERT_FALSE(file.empty());
        const sDecoded d = DecodeWithLoader(file);
        ASSERT_TRUE(d.ok) << "colour type " << colourType;
        EXPECT_EQ(ToFileOrder(d), plan.samples) << "colour type " << colourType;
    }
}
#endif

TEST(PngLoader, SplitImageDataWithFillersDecodesLikeOneChunk)
{
    sPngPlan plan = Plan(6, 31, 20);
    const sDecoded whole = DecodeWithLoader(Build(plan));
    ASSERT_TRUE(whole.ok);
    for (int parts : {2, 5, 64})
    {
        plan.idatChunks = parts;
        plan.fillers = true;
        const sDecoded split = DecodeWithLoader(Build(plan));
        ASSERT_TRUE(split.ok) << parts << " chunks";
        EXPECT_EQ(split.pixels, whole.pixels) << parts << " chunks";
    }
}

TEST(PngLoader, WrongCrcsDoNotPreventDecoding)
{
    sPngPlan plan = Plan(3, 12, 6);
    plan.wrongCrc = true;
    plan.idatChunks = 3;
    const sDecoded d = DecodeWithLoader(Build(plan));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(ToFileOrder(d), plan.samples);
    EXPECT_TRUE(std::equal(plan.palette.begin(), plan.palette.end(), d.palette.begin()));

    // Neither does a wrong checksum at the end of the compressed stream.
    sPngPlan plain = Plan(2, 12, 6);
    std::string data = Compress(FilterRows(plain));
    data.back() = char(data.back() ^ 0x5A);
    const sDecoded checked = DecodeWithLoader(BuildWithData(plain, data));
    ASSERT_TRUE(checked.ok);
    EXPECT_EQ(ToFileOrder(checked), plain.samples);
}

TEST(PngLoader, PaletteTakesAtMost256Entries)
{
    sPngPlan two = Plan(3, 4, 2);
    two.palette = {1, 2, 3, 4, 5, 6};
    for (auto& s : two.samples)
        s &= 1;
    sDecoded d = DecodeWithLoader(Build(two));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.palette.size(), 768u);
    EXPECT_EQ(std::vector<uint8_t>(d.palette.begin(), d.palette.begin() + 6), two.palette);
    EXPECT_EQ(std::vector<uint8_t>(d.palette.begin() + 6, d.palette.end()), std::vector<uint8_t>(762, 0));

    sPngPlan big = Plan(3, 4, 2);
    big.palette = RandomSamples(900, 9);
    d = DecodeWithLoader(Build(big));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.palette, std::vector<uint8_t>(big.palette.begin(), big.palette.begin() + 768));
}

struct sRefusal
{
    const char* what;
    void (*damage)(sPngPlan& plan);
};

// Files outside the supported subset, or with a broken header, are refused.
TEST(PngLoader, UnsupportedOrBrokenHeadersAreRefused)
{
    const sRefusal cases[] = {
        {"interlaced", [](sPngPlan& p) { p.interlace = 1; }},
        {"16-bit", [](sPngPlan& p) { p.bitDepth = 16; }},
        {"4-bit palette",
         [](sPngPlan& p)
         {
             p.colourType = 3;
             p.bitDepth = 4;
             p.palette = {0, 0, 0};
         }},
        {"grey with alpha", [](sPngPlan& p) { p.colourType = 4; }},
        {"colour type 1", [](sPngPlan& p) { p.colourType = 1; }},
        {"colour type 5", [](sPngPlan& p) { p.colourType = 5; }},
        {"colour type 7", [](sPngPlan& p) { p.colourType = 7; }},
        {"colour type 14", [](sPngPlan& p) { p.colourType = 14; }},
        {"compression 1", [](sPngPlan& p) { p.compression = 1; }},
        {"filter method 1", [](sPngPlan& p) { p.filterMethod = 1; }},
        {"header of 12 bytes", [](sPngPlan& p) { p.headerLength = 12; }},
        {"header of 14 bytes", [](sPngPlan& p) { p.headerLength = 14; }},
        {"chunk before the header", [](sPngPlan& p) { p.chunkBeforeHeader = true; }},
        {"zero width", [](sPngPlan& p) { p.width = 0; }},
        {"zero height", [](sPngPlan& p) { p.height = 0; }},
        // Refused before anything is allocated for it.
        {"huge",
         [](sPngPlan& p)
         {
             p.width = 0x7FFFFFFF;
             p.height = 0x7FFFFFFF;
         }},
    };
    for (const sRefusal& c : cases)
    {
        sPngPlan plan = Plan(2, 4, 3);
        c.damage(plan);
        const std::string file = BuildWithData(plan, Compress(std::string(64, '\0')));
        EXPECT_FALSE(DecodeWithLoader(file).ok) << c.what;
        EXPECT_EQ(DecodeWithLoader(file).type, 0) << c.what;
    }

    std::string wrongSignature = Build(Plan(2, 4, 3));
    wrongSignature[1] = 'Q';
    EXPECT_FALSE(DecodeWithLoader(wrongSignature).ok);
}

TEST(PngLoader, PaletteImageWithoutPaletteBeforeDataIsRefused)
{
    sPngPlan plan = Plan(3, 4, 3);
    plan.palette.clear();
    std::string file = Build(plan);
    // A "PLTE" after the image data does not count.
    file.insert(file.size() - 12, Chunk("PLTE", std::string(6, '\x10')));
    const sDecoded d = DecodeWithLoader(file);
    EXPECT_FALSE(d.ok);

    // An empty "PLTE" is passed over like any other chunk.
    sPngPlan empty = Plan(3, 4, 3);
    empty.palette.clear();
    std::string withEmpty = Build(empty);
    withEmpty.insert(33, Chunk("PLTE", std::string()));
    EXPECT_FALSE(DecodeWithLoader(withEmpty).ok);
}

// Every cut of a file before the end of its image data fails, wherever it falls.
TEST(PngLoader, TruncatedFilesFail)
{
    for (int parts : {1, 3})
    {
        sPngPlan plan = Plan(2, 13, 9);
        plan.idatChunks = parts;
        const std::string file = Build(plan);
        const size_t dataEnd = file.size() - 12; // the "IEND" chunk is 12 bytes
        for (size_t cut = 0; cut < dataEnd; ++cut)
            EXPECT_FALSE(DecodeWithLoader(file.substr(0, cut)).ok)
                << "cut at " << cut << " of " << file.size();
        for (size_t cut = dataEnd; cut <= file.size(); ++cut)
            EXPECT_TRUE(DecodeWithLoader(file.substr(0, cut)).ok) << "cut at " << cut;
    }
}

// A chunk length beyond the end of the file is damage, not a request for memory.
TEST(PngLoader, ChunkLengthPastTheFileFails)
{
    std::string file = Build(Plan(2, 4, 4));
    const size_t idat = file.find("IDAT") - 4;
    file[idat] = '\x7F';
    EXPECT_FALSE(DecodeWithLoader(file).ok);
}

// The compressed stream ends after half the rows while the chunk still holds bytes:
// decoding stops and the picture is refused.
TEST(PngLoader, CompressedDataEndingBeforeTheLastRowFails)
{
    const sPngPlan plan = Plan(2, 10, 8);
    const std::string rows = FilterRows(plan);
    std::string data = Compress(rows.substr(0, rows.size() / 2));
    data += std::string(40, '\x55');
    EXPECT_FALSE(DecodeWithLoader(BuildWithData(plan, data)).ok);

    // The same data simply ending: no further "IDAT" chunk.
    EXPECT_FALSE(DecodeWithLoader(BuildWithData(plan, Compress(rows.substr(0, rows.size() - 1)))).ok);
}

TEST(PngLoader, CorruptCompressedDataFails)
{
    const sPngPlan plan = Plan(2, 10, 8);
    std::string data = Compress(FilterRows(plan));
    data[0] = '\x09'; // not a zlib header
    EXPECT_FALSE(DecodeWithLoader(BuildWithData(plan, data)).ok);

    data = Compress(FilterRows(plan), 0);
    data[2] = '\x06'; // a reserved block type
    EXPECT_FALSE(DecodeWithLoader(BuildWithData(plan, data)).ok);
}

// Extra data after the last row (a longer stream, trailing bytes) is not an error.
TEST(PngLoader, DataAfterTheLastRowIsIgnored)
{
    const sPngPlan plan = Plan(6, 6, 4);
    const std::string rows = FilterRows(plan);
    const sDecoded d = DecodeWithLoader(BuildWithData(plan, Compress(rows + std::string(500, '\x01'))));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(ToFileOrder(d), plan.samples);
}

// Random damage to valid files (flipped bytes, cuts) only ever gives a refusal or a
// picture; run under the sanitizers this also shows that no buffer is overrun.
TEST(PngLoader, RandomlyDamagedFilesAreHandled)
{
    std::mt19937 rng(99);
    std::vector<std::string> files;
    for (uint8_t colourType : {0, 2, 3, 6})
    {
        sPngPlan plan = Plan(colourType, 23, 7, colourType);
        plan.idatChunks = 3;
        files.push_back(Build(plan));
    }
    for (int round = 0; round < 2000; ++round)
    {
        std::string file = files[size_t(round) % files.size()];
        const int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i)
            file[rng() % file.size()] = char(rng());
        if (round % 3 == 0) file.resize(rng() % file.size());
        const sDecoded d = DecodeWithLoader(file);
        if (d.ok)
        {
            EXPECT_EQ(d.pixels.size(), size_t(d.width) * d.height * (d.type == 4 ? 4 : d.type == 3 ? 3 : 1));
        }
    }
}

// The per-pixel vector reconstruction gives the bytes of the byte-by-byte one.
TEST(PngFilters, FastPathsMatchTheByteLoop)
{
    std::mt19937 rng(3);
    for (int bpp : {1, 3, 4})
        for (size_t pixels : {1, 2, 7, 100})
            for (uint8_t filter = 0; filter <= 5; ++filter)
                for (bool firstRow : {false, true})
                {
                    const size_t n = pixels * size_t(bpp);
                    std::vector<uint8_t> raw(n), prev(n), fast(n), plain(n);
                    for (size_t i = 0; i < n; ++i)
                    {
                        raw[i] = uint8_t(rng());
                        prev[i] = uint8_t(rng() % 4 == 0 ? 255 : rng());
                    }
                    const uint8_t* above = firstRow ? nullptr : prev.data();
                    mPngFilters::UnfilterRow(filter, raw.data(), fast.data(), above, n, bpp);
                    mPngFilters::UnfilterRowScalar(filter, raw.data(), plain.data(), above, n, bpp);
                    EXPECT_EQ(fast, plain)
                        << "bpp " << bpp << " filter " << int(filter) << " first " << firstRow;
                }
}

// Two Paeth rows done side by side give the bytes of two rows done one after the other by
// the byte loop, for both pixel sizes and row lengths around the wide loads' tails.
TEST(PngFilters, PaethRowPairMatchesTheByteLoop)
{
    std::mt19937 rng(5);
    for (int bpp : {3, 4})
        for (size_t pixels : {1, 2, 3, 5, 64, 801})
        {
            const size_t n = pixels * size_t(bpp);
            // Three rows of the picture, the first already reconstructed; values near the
            // ends of the byte range and equal neighbours make the predictor's ties likely.
            std::vector<uint8_t> picture(3 * n), plain, rawA(n), rawB(n);
            for (size_t i = 0; i < n; ++i)
            {
                picture[i] = uint8_t(rng() % 3 == 0 ? 255 * (rng() % 2) : rng());
                rawA[i] = uint8_t(rng() % 4 == 0 ? 0 : rng());
                rawB[i] = uint8_t(rng());
            }
            plain = picture;
            mPngFilters::UnfilterRowScalar(4, rawA.data(), plain.data() + n, plain.data(), n, bpp);
            mPngFilters::UnfilterRowScalar(4, rawB.data(), plain.data() + 2 * n, plain.data() + n, n, bpp);
            if (!mPngFilters::UnfilterPaethRowPair(rawA.data(), rawB.data(), picture.data() + n,
                                                   picture.data() + 2 * n, picture.data(), n, bpp))
                GTEST_SKIP() << "no SSE4.1 on this processor";
            EXPECT_EQ(picture, plain) << "bpp " << bpp << " pixels " << pixels;
        }
}

namespace
{
uint32_t Big32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

// The picture's rows in file order, reconstructed by the byte loop alone from its inflated
// image data; false for the kinds the decoder does not take.
bool ReconstructPlainly(const std::string& file, std::vector<uint8_t>& out)
{
    if (file.size() < 33) return false;
    const uint32_t width = Big32(file, 16), height = Big32(file, 20);
    const uint8_t depth = uint8_t(file[24]), colourType = uint8_t(file[25]), interlace = uint8_t(file[28]);
    if (depth != 8 || interlace != 0) return false;
    const int bpp = colourType == 2 ? 3 : colourType == 6 ? 4 : colourType == 0 || colourType == 3 ? 1 : 0;
    if (bpp == 0) return false;
    std::string data;
    for (size_t at = 8; at + 12 <= file.size();)
    {
        const uint32_t length = Big32(file, at);
        if (at + 12 + length > file.size()) break;
        if (file.compare(at + 4, 4, "IDAT") == 0) data.append(file, at + 8, length);
        at += 12 + size_t(length);
    }
    const size_t rowBytes = size_t(width) * size_t(bpp);
    std::vector<uint8_t> filtered((rowBytes + 1) * height);
    uLongf size = uLongf(filtered.size());
    const int result =
        uncompress(filtered.data(), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    if ((result != Z_OK && result != Z_BUF_ERROR) || size != filtered.size()) return false;
    out.assign(rowBytes * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        mPngFilters::UnfilterRowScalar(filtered[y * (rowBytes + 1)], &filtered[y * (rowBytes + 1) + 1],
                                       &out[y * rowBytes], y > 0 ? &out[(y - 1) * rowBytes] : nullptr,
                                       rowBytes, bpp);
    return true;
}
} // namespace

// The decoder, with whatever vector paths this processor takes, gives the bytes of the plain
// byte loop on every picture of the PNG test suite it takes and on every demo picture.
TEST(PngFilters, RealPicturesMatchTheByteLoop)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(mPngTest::kPngSuiteFolder, error))
        if (entry.path().extension() == ".png") names.push_back(entry.path().string());
    const std::filesystem::path demo =
        std::filesystem::temp_directory_path() / ("kestrune-demo-pictures-" + std::to_string(::getpid()));
    const std::string command = std::string("python3 \"") + KESTRUNE_SOURCE_DIR +
                                "/tools/make_demo_images.py\" \"" + demo.string() + "\" > /dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
        for (const auto& entry : std::filesystem::directory_iterator(demo, error))
            if (entry.path().extension() == ".png") names.push_back(entry.path().string());
    if (names.empty()) GTEST_SKIP() << "neither the PNG test suite nor python3 for the demo pictures";
    int compared = 0;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string file = mPngTest::ReadFileBytes(name);
        std::vector<uint8_t> plain;
        if (!ReconstructPlainly(file, plain)) continue;
        const sDecoded d = DecodeWithLoader(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(ToFileOrder(d), plain);
        ++compared;
    }
    std::filesystem::remove_all(demo, error);
    EXPECT_GT(compared, 20);
}

// Every reordering unit gives the bytes of the plain loop, for every count around the
// vector groups (16 and 32 pixels of 3 bytes, 4 and 8 of 4 bytes) and their tails.
TEST(PngFilters, ReorderUnitsMatchThePlainLoop)
{
    using mPngFilters::eReorderUnit;
    std::mt19937 rng(11);
    for (int bpp : {1, 3, 4})
        for (size_t count : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 200, 801})
        {
            std::vector<uint8_t> source(count * size_t(bpp));
            for (auto& b : source)
                b = uint8_t(rng());
            std::vector<uint8_t> plain = source;
            mPngFilters::ReorderPixels(plain.data(), count, bpp, eReorderUnit::Scalar);
            for (size_t i = 0; bpp > 1 && i < count; ++i)
                for (int c = 0; c < bpp; ++c)
                    ASSERT_EQ(plain[i * bpp + c], source[i * bpp + (bpp == 3 ? 2 - c : 3 - c)]);
            for (eReorderUnit unit : {eReorderUnit::Ssse3, eReorderUnit::Avx2})
            {
                std::vector<uint8_t> fast = source;
                mPngFilters::ReorderPixels(fast.data(), count, bpp, unit);
                EXPECT_EQ(fast, plain) << "bpp " << bpp << ", " << count << " pixels, unit " << int(unit);
            }
        }
}

namespace
{
// A zlib stream of data with the window size its header declares changed to 2^bits and
// the check bits made valid again.
std::string WithDeclaredWindow(std::string stream, int bits)
{
    const uint32_t cmf = uint32_t((bits - 8) << 4) | 8;
    uint32_t flg = uint8_t(stream[1]) & 0xE0;
    if (const uint32_t rest = (cmf * 256 + flg) % 31) flg += 31 - rest;
    stream[0] = char(cmf);
    stream[1] = char(flg);
    return stream;
}

bool InflateBoth(const std::string& stream, size_t outBytes, std::vector<uint8_t>& fast,
                 std::vector<uint8_t>& reference, bool& agreed)
{
    const auto* in = reinterpret_cast<const uint8_t*>(stream.data());
    fast.assign(outBytes, 0);
    reference.assign(outBytes, 0);
    const bool ok = mPlatform::InflateZlibStream(in, stream.size(), fast.data(), outBytes);
    const bool referenceOk =
        mPlatform::InflateZlibStreamWithZlib(in, stream.size(), reference.data(), outBytes);
    agreed = ok == referenceOk && (!ok || fast == reference);
    return ok;
}
} // namespace

// The one-call inflater accepts exactly the streams zlib's streaming inflater accepts and
// gives the same bytes: whole streams, streams longer or shorter than the rows, declared
// windows too small or too large, and randomly damaged streams.
TEST(PngInflate, OneCallAgreesWithZlib)
{
    std::string raw;
    std::mt19937 rng(5);
    // Repeats at distances beyond 512 bytes, with some literal noise between them.
    for (int i = 0; i < 6000; ++i)
        raw += char(i % 700 < 600 ? (i % 600) / 3 : int(rng() % 256));
    std::vector<uint8_t> fast, reference;
    bool agreed = false;

    const std::string whole = Compress(raw);
    EXPECT_TRUE(InflateBoth(whole, raw.size(), fast, reference, agreed));
    EXPECT_TRUE(agreed);
    EXPECT_EQ(std::string(fast.begin(), fast.end()), raw);
    // More data than rows, a stream one byte short of the rows, a cut stream, no checksum.
    EXPECT_TRUE(InflateBoth(whole, raw.size() - 100, fast, reference, agreed));
    EXPECT_TRUE(agreed);
    EXPECT_FALSE(InflateBoth(whole, raw.size() + 1, fast, reference, agreed));
    EXPECT_TRUE(agreed);
    EXPECT_FALSE(InflateBoth(whole.substr(0, whole.size() / 2), raw.size(), fast, reference, agreed));
    EXPECT_TRUE(agreed);
    EXPECT_TRUE(InflateBoth(whole.substr(0, whole.size() - 4), raw.size(), fast, reference, agreed));
    EXPECT_TRUE(agreed);

    // A header declaring a smaller window than the distances use: with the whole output
    // at hand, both take them. A window above 32 KiB is refused.
    EXPECT_TRUE(InflateBoth(WithDeclaredWindow(whole, 9), raw.size(), fast, reference, agreed));
    EXPECT_TRUE(agreed);
    EXPECT_EQ(std::string(fast.begin(), fast.end()), raw);
    EXPECT_FALSE(InflateBoth(WithDeclaredWindow(whole, 16), raw.size(), fast, reference, agreed));
    EXPECT_TRUE(agreed);

    for (int round = 0; round < 3000; ++round)
    {
        std::string damaged = round % 2 ? whole : Compress(raw.substr(0, 1500), round % 10);
        const size_t rows = round % 2 ? raw.size() : 1500;
        const int flips = 1 + int(rng() % 3);
        for (int i = 0; i < flips; ++i)
            damaged[rng() % damaged.size()] = char(rng());
        if (round % 5 == 0) damaged.resize(rng() % damaged.size());
        InflateBoth(damaged, rows, fast, reference, agreed);
        EXPECT_TRUE(agreed) << "round " << round;
    }
}

#ifdef KESTRUNE_HAVE_LIBPNG
// Every picture of the PNG test suite that libpng reads and that is of a kind the decoder
// takes (8 bits, no interlacing, grey, true colour, palette, true colour with alpha)
// decodes to libpng's samples; every other kind is refused; damaged files never crash.
TEST(PngLoader, PngSuiteMatchesLibpng)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(mPngTest::kPngSuiteFolder, error))
        if (entry.path().extension() == ".png") names.push_back(entry.path().string());
    if (names.empty()) GTEST_SKIP() << "no PNG test suite at " << mPngTest::kPngSuiteFolder;
    int compared = 0;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string file = mPngTest::ReadFileBytes(name);
        ASSERT_GT(file.size(), 33u);
        const uint8_t depth = uint8_t(file[24]), colourType = uint8_t(file[25]),
                      interlace = uint8_t(file[28]);
        const bool ourKind = depth == 8 && interlace == 0 &&
                             (colourType == 0 || colourType == 2 || colourType == 3 || colourType == 6);
        const sDecoded d = DecodeWithLoader(file);
        std::vector<uint8_t> reference;
        if (!DecodeWithLibpng(file, reference)) continue;
        if (!ourKind)
        {
            EXPECT_FALSE(d.ok);
            continue;
        }
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(ToFileOrder(d), reference);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}
#endif
