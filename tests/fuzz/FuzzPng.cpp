// The PNG decoder: any bytes as a picture of the img folder, its image data inflated on one
// thread or several.
#include "FuzzSupport.h"

#include "gfx/ParallelInflate.h"
#include "gfx/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Image data of a few hundred bytes is already inflated on several threads, so that the
    // threaded path meets every input and not only pictures of a quarter megabyte.
    mParallelInflate::SetSplitSizes(512, 128, SIZE_MAX);
    mFuzz::FreshGame(false);
    mFuzz::PutData("img/x.png", mFuzz::Bytes(data, size));
    cSprite sprite;
    sprite.Load("x.png");
    return 0;
}
