// Text files: any bytes split into lines, fetched into buffers of every interesting size.
#include "FuzzSupport.h"

#include "res/TextBuf.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    mFuzz::PutData("script/x.txt", mFuzz::Bytes(data, size));
    cTextBuf text;
    if (!text.Load("script", "x.txt")) return 0;
    std::vector<char> line(1000);
    for (uint32_t capacity : {1u, 2u, 7u, 1000u})
        for (uint32_t i = 0; i < 2000 && text.GetLine(i, line.data(), capacity); ++i)
        {
        }
    return 0;
}
