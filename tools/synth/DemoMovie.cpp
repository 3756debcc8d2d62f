// Writes the demo's movie: three seconds of a sunrise over a sea, with a chord.
//   kestrune_demo_movie <file>
#include "tools/synth/MovieEncode.h"

#include <cmath>
#include <cstdio>

// Exit status 2 means a wrong argument count, 1 a failed write and 0 a finished movie.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    mSynth::sMovieSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.framesPerSecond = 24;
    spec.frames = 72;
    spec.toneHz = 220;
    spec.toneAmplitude = 5000;
    spec.painter = [](int frame, uint8_t* rgb, int width, int height)
    {
        // The 72 repeats spec.frames, as the lambda captures nothing; change both together or the
        // sunrise ends early or late. t runs from 0 to 71/72.
        const double t = frame / 72.0;
        // At 320x180 the sun starts at (64, 135), below the horizon at 111.6, and its 18-pixel
        // disc first shows in frame 6, where sunY is 128.25.
        const double sunX = width * (0.2 + 0.6 * t), sunY = height * (0.75 - 0.45 * t);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
                const bool sea = y > height * 0.62;
                const double sky = static_cast<double>(y) / height;
                double r = sea ? 20 + 40 * t : 60 + 160 * t * (1 - sky);
                double g = sea ? 40 + 60 * t : 40 + 120 * t * (1 - sky);
                double b = sea ? 90 + 60 * t : 120 + 100 * (1 - t) * sky;
                const double d = std::hypot(x - sunX, y - sunY);
                if (!sea && d < 18)
                {
                    r = 255;
                    g = 220;
                    // Glints narrow from about 20 pixels either side of the sun at the horizon to
                    // 6.5 on the bottom row. One band of three rows in four is lit, and it climbs
                    // a band per frame.
                    b = 120;
                }
                else if (sea && std::fabs(x - sunX) < 20 - (y - height * 0.62) * 0.2 &&
                         (y / 3 + frame) % 4 == 0)
                {
                    r = 250;
                    g = 200;
                    b = 120;
                }
                p[0] = static_cast<uint8_t>(std::fmin(r, 255));
                p[1] = static_cast<uint8_t>(std::fmin(g, 255));
                p[2] = static_cast<uint8_t>(std::fmin(b, 255));
            }
    };
    if (!mSynth::WriteMovie(argv[1], spec))
    {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
