// "readdata.000", the lines already read: any bytes as the plain file (scrambled as the store
// writes it), loaded at start-up; a few lines asked for and marked; then what is kept is
// encoded, decoded again and saved. A table that was taken must come back the same.
#include "FuzzSupport.h"

#include "script/ReadLines.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    mFuzz::PutSave("readdata.000", mFuzz::Bytes(data, size));
    LoadReadLines();
    for (uint32_t line : {0u, 1u, 7u, 100000u})
        IsLineRead("start.txt", line);
    MarkLineRead("start.txt", 3);
    // A line far past the file, within the 2^24 lines a table keeps.
    MarkLineRead("chapter1.txt", 100000);
    std::string once;
    EncodeReadLines(once);
    if (!DecodeReadLines(once)) std::abort();
    if (!IsLineRead("start.txt", 3) || !IsLineRead("chapter1.txt", 100000)) std::abort();
    std::string twice;
    EncodeReadLines(twice);
    if (twice != once) std::abort();
    SaveReadLines();
    ClearReadLines();
    return 0;
}
