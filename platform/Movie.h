// Movies: decoding a movie file's pictures and sound.
#pragma once

#include <cstdint>

namespace mPlatform
{

// ---------------------------------------------------------------------------------------
// Movies (FFmpeg): a file's pictures scaled into a frame of the caller's size with the aspect
// kept and black bars, and its sound as 44100 Hz 16-bit stereo. One thread at a time.

class cMovieDecoder;

// Null when the file cannot be played (missing, not a movie, no picture stream).
cMovieDecoder* OpenMovie(const char* path);
void CloseMovie(cMovieDecoder* movie);
bool MovieHasSound(cMovieDecoder* movie);
// The sound will not be played: its packets are dropped from now on.
void DiscardMovieSound(cMovieDecoder* movie);
// The next picture into a width x height blue-green-red frame, and its time in milliseconds
// from the start. False at the end of the pictures or on damaged data.
bool DecodeMoviePicture(cMovieDecoder* movie, uint8_t* bgr, int width, int height, int pitch,
                        int64_t& timeMs);
// Up to frames of interleaved stereo sound; the number given, short only at the end.
uint32_t DecodeMovieSound(cMovieDecoder* movie, int16_t* out, uint32_t frames);
// True when the movie libraries can open files at all.
bool MoviesSupported();

} // namespace mPlatform
