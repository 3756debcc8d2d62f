// Writes the seed inputs of the Ogg loader's fuzzing harness: small real Ogg Vorbis files of a
// few hundredths of a second, in several formats, with and without loop comments, and a
// chained file whose links differ in format.
//   kestrune_ogg_seeds <folder>
#include "tools/synth/OggEncode.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kestrune_ogg_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root);
    using tComments = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        const char* name;
        int channels, rate;
        int frames;
        tComments comments;
    } seeds[] = {
        {"plain.ogg", 2, 44100, 1000, {}},
        {"loop.ogg", 2, 44100, 1000, {{"start", "200"}, {"end", "700"}}},
        {"end0.ogg", 2, 44100, 1000, {{"START", "300"}, {"end", "0"}}},
        {"endpast.ogg", 1, 22050, 800, {{"start", "100"}, {"end", "99999"}}},
        {"oneframe.ogg", 1, 8000, 600, {{"start", "250"}, {"end", "251"}}},
        {"startonly.ogg", 2, 48000, 900, {{"start", "450"}}},
        {"three.ogg", 3, 44100, 500, {{"start", "10"}, {"end", "400"}}},
        {"six.ogg", 6, 48000, 500, {}},
    };
    bool ok = true;
    for (const auto& s : seeds)
    {
        const std::vector<int16_t> pcm =
            mSynth::Tone(440 + s.frames % 97, 12000, s.frames, s.channels, s.rate);
        ok &= Write(root / s.name, mSynth::EncodeOgg(pcm, s.channels, s.rate, s.comments, 0.0f));
    }
    // Two links in two formats, each its own stream.
    std::vector<uint8_t> chain =
        mSynth::EncodeOgg(mSynth::Tone(330, 9000, 700, 2, 44100), 2, 44100, {{"start", "100"}}, 0.0f);
    const std::vector<uint8_t> second =
        mSynth::EncodeOgg(mSynth::Tone(550, 9000, 500, 1, 22050), 1, 22050, {}, 0.0f, 2);
    chain.insert(chain.end(), second.begin(), second.end());
    ok &= Write(root / "chain.ogg", chain);
    return ok ? 0 : 1;
}
