// Writes small movies (MPEG-4 pictures and 16-bit sound in an AVI file, through FFmpeg's
// encoders): for the demo's movie and the movie tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace mSynth
{

struct sMovieSpec
{
    int width = 160, height = 120;
    int framesPerSecond = 10;
    int frames = 10;
    // Sound: a tone of this frequency at the amplitude, 44100 Hz stereo, as long as the
    // pictures; none when 0.
    double toneHz = 440;
    int32_t toneAmplitude = 8000;
    // The sound's channels (1 or 2), and the pictures it goes with (all when negative).
    int toneChannels = 2;
    int soundPictures = -1;
    // Motion JPEG pictures (every one a whole picture, large) instead of MPEG-4.
    bool mjpeg = false;
    // The colour (red, green, blue) of picture i; solid pictures unless drawn by painter.
    std::function<void(int frame, uint8_t rgb[3])> colour;
    // Draws picture i into packed rows of red-green-blue, when given.
    std::function<void(int frame, uint8_t* rgb, int width, int height)> painter;
};

bool WriteMovie(const std::string& path, const sMovieSpec& spec);

} // namespace mSynth
