// The parameter splitter: any line split into words, every word fetched.
#include "res/Params.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    line.resize(strnlen(line.c_str(), line.size()));
    cParams params;
    params.Parse(line.c_str());
    size_t total = 0;
    for (int i = -1; i <= params.Count(); ++i)
        total += std::strlen(params.Item(i));
    return total > line.size() + 1 ? -1 : 0;
}
