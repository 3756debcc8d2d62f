// The movie module's one exported symbol: the table of the FFmpeg movie player.
#include "platform/ffmpeg/MovieModule.h"

#include "platform/Movie.h"

extern "C" __attribute__((visibility("default"))) const mPlatform::sMovieModule* kestrune_movie_module()
{
    using namespace mPlatform;
    static const sMovieModule table = {
        kMovieModuleVersion, OpenMovie,        CloseMovie,      MovieHasSound,        DiscardMovieSound,
        DecodeMoviePicture,  DecodeMovieSound, MoviesSupported, MovieQueuedBytesPeak,
    };
    return &table;
}
