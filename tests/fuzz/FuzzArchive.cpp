// The archive index: any bytes as an archive of the data folder, then every entry the index
// took served through the file layer.
#include "FuzzSupport.h"

#include "res/Archive.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    ClearArchiveIndex();
    mFuzz::PutData("game.dat", mFuzz::Bytes(data, size));
    mFuzz::PutData("script/start.txt", "loose\r\n");
    ScanArchives();
    std::vector<uint8_t> buffer(4096);
    for (const char* name : {"start.txt", "a.txt", "b.png", "flags.txt"})
    {
        cFile file;
        if (!file.Open("script", name) && !file.Open(nullptr, name)) continue;
        for (uint32_t left = file.size; left > 0;)
        {
            const uint32_t n = left < buffer.size() ? left : uint32_t(buffer.size());
            if (!file.Read(buffer.data(), n)) break;
            left -= n;
        }
    }
    return 0;
}
