// Writes 16-bit PCM as an Ogg Vorbis file (libvorbisenc): for the demo's synthesised sounds and
// the sound tests' fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mSynth
{

// Interleaved samples of frames x channels; comments as tag/value pairs; serial is the
// stream's number (links of a chained file need their own). Empty on failure.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& pcm, int channels, int rate,
                               const std::vector<std::pair<std::string, std::string>>& comments = {},
                               float quality = 0.4f, int serial = 1);

// A sine tone of frequency hz at amplitude (0..32767), frames long, the same on every channel.
std::vector<int16_t> Tone(double hz, int32_t amplitude, int64_t frames, int channels, int rate);

} // namespace mSynth
