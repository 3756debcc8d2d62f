// The movie module's table: what libkestrune_movie.so gives the program (see
// platform/posix/Modules.h). Both sides are built from this header; the version guards
// against a module of another build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mPlatform
{

class cMovieDecoder;

constexpr uint32_t kMovieModuleVersion = 2;

struct sMovieModule
{
    uint32_t version;
    cMovieDecoder* (*open)(const char* path);
    void (*close)(cMovieDecoder* movie);
    bool (*hasSound)(cMovieDecoder* movie);
    void (*discardSound)(cMovieDecoder* movie);
    bool (*decodePicture)(cMovieDecoder* movie, uint8_t* bgr, int width, int height, int pitch,
                          int64_t& timeMs);
    uint32_t (*decodeSound)(cMovieDecoder* movie, int16_t* out, uint32_t frames);
    bool (*supported)();
    size_t (*queuedBytesPeak)(cMovieDecoder* movie);
};

} // namespace mPlatform

#define KESTRUNE_MOVIE_MODULE_FILE "libkestrune_movie.so"
#define KESTRUNE_MOVIE_MODULE_ENTRY "kestrune_movie_module"
