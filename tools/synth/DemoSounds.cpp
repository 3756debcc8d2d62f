// Writes the demo game's sounds, all synthesised: three pieces of music (one with loop points),
// a rain loop, four effects and the voices of the demo's named lines.
//   kestrune_demo_sounds <game folder>
#include "tools/synth/OggEncode.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kRate = 44100;

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) return false;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int16_t Clip(double v)
{
    return static_cast<int16_t>(std::lround(std::fmax(-32767.0, std::fmin(32767.0, v))));
}

double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A plucked, slowly decaying tone of a few harmonics added into a stereo mix at a pan.
void Pluck(std::vector<double>& mix, double startSec, double lengthSec, double hz, double level, double pan)
{
    const int64_t start = static_cast<int64_t>(startSec * kRate);
    const int64_t frames = static_cast<int64_t>(lengthSec * kRate);
    const int64_t total = static_cast<int64_t>(mix.size() / 2);
    for (int64_t i = 0; i < frames && start + i < total; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::fmin(1.0, t * 200.0) * std::exp(-3.0 * t / lengthSec);
        const double w = 2.0 * M_PI * hz * t;
        const double v = level * envelope * (std::sin(w) + 0.35 * std::sin(2 * w) + 0.12 * std::sin(3 * w));
        mix[(start + i) * 2] += v * (1.0 - pan);
        mix[(start + i) * 2 + 1] += v * (1.0 + pan);
    }
}

std::vector<int16_t> ToPcm(const std::vector<double>& mix)
{
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = Clip(mix[i]);
    return pcm;
}

// The title music: a two-second opening, then an eight-second phrase that the loop points
// repeat (start 2 s, end 10 s), then a tail that is only heard with "noloop".
std::vector<int16_t> TitleMusic()
{
    const double beat = 0.25;
    std::vector<double> mix(static_cast<size_t>(12 * kRate) * 2, 0.0);
    // Opening: a rising arpeggio.
    const int opening[] = {-9, -5, -2, 3, 7, 10, 15, 19};
    for (int i = 0; i < 8; ++i)
        Pluck(mix, i * beat, 1.2, Note(opening[i]), 5000, (i % 2) ? 0.3 : -0.3);
    // The phrase: a pentatonic melody over a bass that changes every bar.
    const int melody[] = {3, 5, 7, 10, 7, 5, 3, 0, 3, 5,  7,  12, 10, 7, 5, 7,
                          5, 3, 0, -2, 0, 3, 5, 3, 7, 10, 12, 10, 7,  5, 3, 3};
    const int bass[] = {-21, -16, -18, -14, -21, -16, -19, -21};
    for (int i = 0; i < 32; ++i)
        Pluck(mix, 2.0 + i * beat, 0.9, Note(melody[i]), 4500, 0.25);
    for (int bar = 0; bar < 8; ++bar)
        Pluck(mix, 2.0 + bar * 1.0, 1.6, Note(bass[bar]), 6000, -0.2);
    // What rings over the loop end is cut there, so the join is clean: the phrase's own
    // ringing at its start is what follows.
    Pluck(mix, 10.0, 2.0, Note(3), 5000, 0.0);
    Pluck(mix, 10.0, 2.0, Note(-21), 6000, 0.0);
    return ToPcm(mix);
}

// A second piece without loop points: eight seconds that loop as a whole.
std::vector<int16_t> RoomMusic()
{
    std::vector<double> mix(static_cast<size_t>(8 * kRate) * 2, 0.0);
    const int chord[][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 4; ++step)
            for (int n = 0; n < 3; ++n)
                Pluck(mix, bar * 2.0 + step * 0.5 + n * 0.08, 0.7, Note(chord[bar][n] - 12), 3000, n - 1.0);
    return ToPcm(mix);
}

// Rain: filtered noise with scattered drops; the last quarter second blends into the first so
// the loop has no seam.
std::vector<int16_t> Rain()
{
    const int64_t frames = 4 * kRate;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> mix(static_cast<size_t>(frames) * 2, 0.0);
    double l = 0, r = 0;
    for (int64_t i = 0; i < frames; ++i)
    {
        l = 0.9 * l + 0.1 * noise(random);
        r = 0.9 * r + 0.1 * noise(random);
        mix[i * 2] = 9000 * l;
        mix[i * 2 + 1] = 9000 * r;
    }
    for (int drop = 0; drop < 40; ++drop)
        Pluck(mix, 0.1 * drop, 0.05, 1800 + 90 * (drop % 7), 1500, (drop % 3) - 1.0);
    const int64_t blend = kRate / 4;
    for (int64_t i = 0; i < blend; ++i)
    {
        const double a = static_cast<double>(i) / blend;
        for (int c = 0; c < 2; ++c)
            mix[i * 2 + c] = a * mix[i * 2 + c] + (1 - a) * mix[(frames - blend + i) * 2 + c];
    }
    mix.resize(static_cast<size_t>(frames - blend) * 2);
    return ToPcm(mix);
}

std::vector<int16_t> Chime()
{
    std::vector<double> mix(static_cast<size_t>(kRate) * 2, 0.0);
    Pluck(mix, 0.0, 1.0, Note(15), 9000, -0.2);
    Pluck(mix, 0.08, 0.9, Note(22), 7000, 0.2);
    return ToPcm(mix);
}

std::vector<int16_t> Flash()
{
    const int64_t frames = kRate * 3 / 10;
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    double phase = 0;
    for (int64_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * M_PI * (2000.0 - 5000.0 * t) / kRate;
        pcm[i] = Clip(10000 * std::exp(-8 * t) * std::sin(phase));
    }
    return pcm;
}

// The quiz: a quick four-second figure that loops as a whole.
std::vector<int16_t> QuizMusic()
{
    std::vector<double> mix(static_cast<size_t>(4 * kRate) * 2, 0.0);
    const int figure[] = {0, 7, 12, 7, 3, 10, 15, 10, 5, 12, 17, 12, 7, 14, 19, 14};
    for (int i = 0; i < 16; ++i)
        Pluck(mix, i * 0.25, 0.3, Note(figure[i]), 3500, (i % 2) ? 0.4 : -0.4);
    for (int bar = 0; bar < 4; ++bar)
        Pluck(mix, bar * 1.0, 0.9, Note(figure[bar * 4] - 24), 5000, 0.0);
    return ToPcm(mix);
}

// A right answer: two notes rising a fifth.
std::vector<int16_t> RightAnswer()
{
    std::vector<double> mix(static_cast<size_t>(kRate * 6 / 10) * 2, 0.0);
    Pluck(mix, 0.0, 0.4, Note(12), 8000, 0.0);
    Pluck(mix, 0.12, 0.45, Note(19), 8000, 0.0);
    return ToPcm(mix);
}

// A wrong answer: a low buzz that falls.
std::vector<int16_t> WrongAnswer()
{
    const int64_t frames = kRate / 2;
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    double phase = 0;
    for (int64_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * M_PI * (180.0 - 80.0 * t) / kRate;
        const double square = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
        pcm[i] = Clip(7000 * std::exp(-3 * t) * square);
    }
    return pcm;
}

// A voice-like murmur: a glottal buzz at the speaker's pitch through two vowel resonances
// that change with every syllable, mono at 22050 Hz.
std::vector<int16_t> Voice(double pitch, int syllables, unsigned seed)
{
    const int rate = 22050;
    const double syllableSec = 0.22;
    const int64_t frames = static_cast<int64_t>((syllables * syllableSec + 0.2) * rate);
    const double vowels[][2] = {{800, 1200}, {400, 2000}, {300, 2300}, {500, 900}, {600, 1700}};
    std::mt19937 random(seed);
    std::vector<int> order(static_cast<size_t>(syllables));
    for (int& v : order)
        v = static_cast<int>(random() % 5);
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    double phase = 0;
    for (int64_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const int s = std::min(syllables - 1, static_cast<int>(t / syllableSec));
        const double within = std::fmod(t, syllableSec) / syllableSec;
        const double envelope = t < syllables * syllableSec ? std::sin(M_PI * within) : 0.0;
        const double f0 =
            pitch * (1.0 + 0.08 * std::sin(2 * M_PI * 1.3 * t) - 0.1 * t / (syllables * syllableSec));
        phase += 2 * M_PI * f0 / rate;
        double v = 0;
        for (int h = 1; h * f0 < 4000; ++h)
        {
            double gain = 0;
            for (double formant : vowels[order[static_cast<size_t>(s)]])
                gain += std::exp(-std::pow((h * f0 - formant) / 180.0, 2));
            v += gain * std::sin(h * phase) / h;
        }
        pcm[i] = Clip(9000 * envelope * v);
    }
    return pcm;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <game folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = true;
    ok &= WriteFile(root / "bgm/bgm_title.ogg", mSynth::EncodeOgg(TitleMusic(), 2, kRate,
                                                                  {{"start", std::to_string(2 * kRate)},
                                                                   {"end", std::to_string(10 * kRate)}}));
    ok &= WriteFile(root / "bgm/bgm_room.ogg", mSynth::EncodeOgg(RoomMusic(), 2, kRate));
    ok &= WriteFile(root / "env/env_rain.ogg", mSynth::EncodeOgg(Rain(), 2, kRate));
    ok &= WriteFile(root / "se/se_chime.ogg", mSynth::EncodeOgg(Chime(), 2, kRate));
    ok &= WriteFile(root / "se/se_flash.ogg", mSynth::EncodeOgg(Flash(), 1, kRate));
    ok &= WriteFile(root / "bgm/quiz.ogg", mSynth::EncodeOgg(QuizMusic(), 2, kRate));
    ok &= WriteFile(root / "se/maru.ogg", mSynth::EncodeOgg(RightAnswer(), 2, kRate));
    ok &= WriteFile(root / "se/batu.ogg", mSynth::EncodeOgg(WrongAnswer(), 1, kRate));
    const struct
    {
        const char* name;
        double pitch;
        int syllables;
    } voices[] = {{"aoi_001.ogg", 240, 9},
                  {"aoi_002.ogg", 250, 7},
                  {"aoi_003.ogg", 235, 6},
                  {"ren_001.ogg", 130, 8},
                  {"ren_002.ogg", 125, 10},
                  // The living-pictures chapter.
                  {"aoi_004.ogg", 245, 8},
                  {"aoi_005.ogg", 240, 10},
                  {"aoi_006.ogg", 250, 12}};
    unsigned seed = 1;
    for (const auto& v : voices)
        ok &= WriteFile(root / "voice/demo" / v.name,
                        mSynth::EncodeOgg(Voice(v.pitch, v.syllables, seed++), 1, 22050));
    if (!ok) std::fprintf(stderr, "%s: could not write the sounds\n", argv[0]);
    return ok ? 0 : 1;
}
