// The PNG decoder: any bytes as a picture of the img folder.
#include "FuzzSupport.h"

#include "gfx/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    mFuzz::PutData("img/x.png", mFuzz::Bytes(data, size));
    cSprite sprite;
    sprite.Load("x.png");
    return 0;
}
