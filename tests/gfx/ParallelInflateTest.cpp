#include "gfx/ParallelInflate.h"
#include "gfx/PngDecode.h"
#include "gfx/PngTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// Photograph-like bytes: smooth ramps, noise on every byte, and repeats a row apart.
std::string PhotoBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
    {
        const double wave = 100 + 60 * std::sin(double(i % 2400) / 300.0) + 40 * std::sin(double(i) / 9000.0);
        out[i] = char(uint8_t(wave + double(rng() % 9)));
        if (i >= 2400 && rng() % 4 == 0) out[i] = out[i - 2400];
    }
    return out;
}

// Raw deflate data (no zlib header), as zlib writes it with the given level and strategy.
std::string RawDeflate(const std::string& raw, int level, int strategy = Z_DEFAULT_STRATEGY)
{
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy);
    std::string out(deflateBound(&zs, uLong(raw.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// zlib's inflating of the raw data into exactly outBytes, the stream ending there.
bool InflateWithZlib(const std::string& stream, size_t outBytes, std::string& out)
{
    z_stream zs{};
    inflateInit2(&zs, -15);
    out.assign(outBytes, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    zs.avail_in = uInt(stream.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(outBytes);
    const int result = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return result == Z_STREAM_END && zs.avail_out == 0;
}

bool Inflate(const std::string& stream, size_t outBytes, unsigned pieces, std::string& out)
{
    out.assign(outBytes, '\0');
    return mParallelInflate::Inflate(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
                                     reinterpret_cast<uint8_t*>(out.data()), outBytes, pieces);
}
} // namespace

// Streams as zlib writes them, with dynamic blocks of every size it makes, stored blocks and
// back-references across the pieces' seams, inflate on several threads to the original bytes.
TEST(ParallelInflate, ZlibStreamsInflateInPieces)
{
    const std::string raw = PhotoBytes(700 * 1024, 3);
    struct sCase
    {
        int level, strategy;
    };
    for (const sCase c :
         {sCase{1, Z_DEFAULT_STRATEGY}, sCase{6, Z_DEFAULT_STRATEGY}, sCase{9, Z_DEFAULT_STRATEGY},
          sCase{6, Z_HUFFMAN_ONLY}, sCase{6, Z_RLE}, sCase{0, Z_DEFAULT_STRATEGY}})
    {
        const std::string stream = RawDeflate(raw, c.level, c.strategy);
        for (unsigned pieces : {2u, 3u, 8u})
        {
            SCOPED_TRACE("level " + std::to_string(c.level) + ", strategy " + std::to_string(c.strategy) +
                         ", " + std::to_string(pieces) + " pieces");
            std::string out;
            ASSERT_TRUE(Inflate(stream, raw.size(), pieces, out));
            EXPECT_TRUE(out == raw);
        }
    }
    // Fixed-code blocks are not looked for: the pieces may not join up, but a result given
    // is the right one.
    const std::string fixed = RawDeflate(raw, 6, Z_FIXED);
    std::string out;
    if (Inflate(fixed, raw.size(), 4, out))
    {
        EXPECT_TRUE(out == raw);
    }
}

// Wherever a plain inflate would not give exactly the wanted bytes, the threaded one gives
// up: more or fewer bytes than the stream holds, a cut stream, damage anywhere, bytes that
// are no deflate stream at all. What it does take, zlib takes with the same bytes.
TEST(ParallelInflate, GivesUpWhereAPlainInflateDiffers)
{
    const std::string raw = PhotoBytes(40 * 1024, 5);
    const std::string stream = RawDeflate(raw, 6);
    std::string out, reference;
    ASSERT_TRUE(Inflate(stream, raw.size(), 4, out));
    EXPECT_FALSE(Inflate(stream, raw.size() - 1, 4, out));
    EXPECT_FALSE(Inflate(stream, raw.size() + 1, 4, out));
    EXPECT_FALSE(Inflate(stream.substr(0, stream.size() - 1), raw.size(), 4, out));
    EXPECT_FALSE(Inflate(stream.substr(0, stream.size() / 2), raw.size(), 4, out));
    EXPECT_FALSE(Inflate(stream, raw.size(), 1, out));

    std::mt19937 rng(9);
    std::string noise(stream.size(), '\0');
    for (char& b : noise)
        b = char(rng());
    EXPECT_FALSE(Inflate(noise, raw.size(), 4, out));

    int taken = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::string damaged = stream;
        const int flips = 1 + int(rng() % 3);
        for (int i = 0; i < flips; ++i)
            damaged[rng() % damaged.size()] ^= char(1 + rng() % 255);
        if (!Inflate(damaged, raw.size(), 2 + round % 6, out)) continue;
        ++taken;
        ASSERT_TRUE(InflateWithZlib(damaged, raw.size(), reference)) << "round " << round;
        ASSERT_TRUE(out == reference) << "round " << round;
    }
    // Flips inside literals leave a valid stream with other bytes: some are taken.
    EXPECT_GT(taken, 0);
}

namespace
{
std::vector<std::string> SuiteAndDemoPictures(const std::filesystem::path& demo)
{
    std::vector<std::string> files;
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(mPngTest::kPngSuiteFolder, error))
        if (entry.path().extension() == ".png") paths.push_back(entry.path());
    const std::string command = std::string("python3 \"") + KESTRUNE_SOURCE_DIR +
                                "/tools/make_demo_images.py\" \"" + demo.string() + "\" > /dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
        for (const auto& entry : std::filesystem::directory_iterator(demo, error))
            if (entry.path().extension() == ".png") paths.push_back(entry.path());
    for (const auto& path : paths)
    {
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}
} // namespace

// With the image data of every picture split between threads (however small), the decoder
// gives the same pixels and the same refusals as on one thread: the PNG test suite, the demo
// pictures and a large photograph-like picture at the usual split sizes.
TEST(ParallelInflate, PicturesDecodeAsOnOneThread)
{
    const std::filesystem::path demo =
        std::filesystem::temp_directory_path() / ("kestrune-parallel-pictures-" + std::to_string(::getpid()));
    std::vector<std::string> files = SuiteAndDemoPictures(demo);
    std::error_code error;
    std::filesystem::remove_all(demo, error);
    mPngTest::sPngPlan photo;
    photo.colourType = 2;
    photo.width = 800;
    photo.height = 400;
    const std::string bytes = PhotoBytes(size_t(800) * 400 * 3, 7);
    photo.samples.assign(bytes.begin(), bytes.end());
    photo.filters = {1, 2, 3, 4, 4};
    const std::string large = mPngTest::Build(photo);
    ASSERT_GT(large.size(), size_t(256 * 1024));
    // At the usual split sizes the picture is split wherever there is a second processor.
    if (std::thread::hardware_concurrency() > 1)
    {
        EXPECT_GE(mParallelInflate::PiecesFor(large.size() - 100, (800 * 3 + 1) * 400), 2u);
    }

    struct sSplit
    {
        size_t stream, piece, packing;
    };
    for (const sSplit split :
         {sSplit{SIZE_MAX, SIZE_MAX, 1}, sSplit{256 * 1024, 128 * 1024, 3}, sSplit{64, 16, SIZE_MAX}})
    {
        SCOPED_TRACE("split from " + std::to_string(split.stream));
        mParallelInflate::SetSplitSizes(SIZE_MAX, SIZE_MAX, 1);
        const mPngTest::sDecoded plain = mPngTest::DecodeWithLoader(large);
        ASSERT_TRUE(plain.ok);
        mParallelInflate::SetSplitSizes(split.stream, split.piece, split.packing);
        const mPngTest::sDecoded split_ = mPngTest::DecodeWithLoader(large);
        EXPECT_TRUE(split_.ok);
        EXPECT_TRUE(split_.pixels == plain.pixels);
        if (split.stream > 64) continue;
        for (const std::string& file : files)
        {
            mParallelInflate::SetSplitSizes(SIZE_MAX, SIZE_MAX, 1);
            const mPngTest::sDecoded one = mPngTest::DecodeWithLoader(file);
            mParallelInflate::SetSplitSizes(split.stream, split.piece, split.packing);
            const mPngTest::sDecoded many = mPngTest::DecodeWithLoader(file);
            EXPECT_EQ(many.ok, one.ok);
            EXPECT_TRUE(many.pixels == one.pixels);
        }
    }
    mParallelInflate::ResetSplitSizes();
    EXPECT_GT(files.size(), 150u);
}
