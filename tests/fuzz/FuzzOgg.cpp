// The Ogg stream loader: any bytes as a music file, opened with its page check and loop
// comments, then decoded with the loop flag on across the loop's jumps.
#include "FuzzSupport.h"

#include "sound/OggLoader.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    mFuzz::PutData("bgm/x.ogg", mFuzz::Bytes(data, size));
    cOggLoader loader;
    if (!loader.Open("bgm", "x.ogg")) return 0;
    if (loader.channels < 1 || loader.channels > 2 || loader.rate <= 0) std::abort();
    if (loader.loopStart < 0 || (loader.loopEnd != 0 && loader.loopEnd <= loader.loopStart)) std::abort();
    if (static_cast<uint64_t>(loader.stream.size) > loader.bytesRead) std::abort();
    loader.TotalFrames();
    loader.loop = true;
    // A few small buffers (odd sizes too): the seeds are short, so these cross the loop end.
    static std::vector<uint8_t> buffer(8192);
    for (int32_t length : {4096, 1001, 8192, 6})
        loader.Decode(buffer.data(), length);
    return 0;
}
