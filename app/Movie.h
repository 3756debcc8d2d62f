// Movie playback: a file's pictures presented full-size in the 800 x 600 frame at their own
// rate, with their sound through the sound output at the music channel's volume.
//
// The program presents the pictures itself: MovieIsPlaying, called often by the movie
// command's loop, shows every picture whose time has come and keeps the sound fed.
#pragma once

#include <cstdint>

// Stops the music and the environment sound and starts the movie; false when there is no
// window or the file cannot be played.
bool StartMovie(const char* path);
// Presents what is due and reports whether the movie still plays; the call after the movie
// has finished returns false.
bool MovieIsPlaying();
// Stops and releases everything; harmless when nothing plays.
void StopMovie();
// True when movies can be played at all.
bool CanPlayMovies();
// A movie is loaded (does not advance it).
bool MovieActive();
// How long the movie command's loop may sleep before the next picture is due (1..10 ms).
uint32_t MovieWaitMs();
