// The program's side of the movie module: each movie call opens libkestrune_movie.so on first
// use and goes to its table. Without the module no movie opens and MoviesSupported is false,
// as without the movie libraries.
#include "platform/Movie.h"
#include "platform/ffmpeg/MovieModule.h"
#include "platform/posix/Modules.h"

namespace mPlatform
{

namespace
{
const sMovieModule* Module()
{
    static const sMovieModule* const module = []() -> const sMovieModule*
    {
        auto entry = reinterpret_cast<const sMovieModule* (*)()>(
            ModuleEntry(KESTRUNE_MOVIE_MODULE_FILE, KESTRUNE_MOVIE_MODULE_ENTRY));
        const sMovieModule* table = entry ? entry() : nullptr;
        return table && table->version == kMovieModuleVersion ? table : nullptr;
    }();
    return module;
}
} // namespace

cMovieDecoder* OpenMovie(const char* path)
{
    const sMovieModule* m = Module();
    return m ? m->open(path) : nullptr;
}

void CloseMovie(cMovieDecoder* movie)
{
    if (movie && Module()) Module()->close(movie);
}

bool MovieHasSound(cMovieDecoder* movie)
{
    return movie && Module() && Module()->hasSound(movie);
}

void DiscardMovieSound(cMovieDecoder* movie)
{
    if (movie && Module()) Module()->discardSound(movie);
}

bool DecodeMoviePicture(cMovieDecoder* movie, uint8_t* bgr, int width, int height, int pitch, int64_t& timeMs)
{
    return movie && Module() && Module()->decodePicture(movie, bgr, width, height, pitch, timeMs);
}

uint32_t DecodeMovieSound(cMovieDecoder* movie, int16_t* out, uint32_t frames)
{
    return movie && Module() ? Module()->decodeSound(movie, out, frames) : 0;
}

size_t MovieQueuedBytesPeak(cMovieDecoder* movie)
{
    return movie && Module() ? Module()->queuedBytesPeak(movie) : 0;
}

bool MoviesSupported()
{
    const sMovieModule* m = Module();
    return m && m->supported();
}

} // namespace mPlatform
