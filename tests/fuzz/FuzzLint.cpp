// The lint over a made-up game: the input is cut at NUL bytes into "start.txt", "flags.txt",
// the definition "aoi.img", the map "town.txt" and a second script "sub.txt" (the names the
// demo's scripts use), and the whole game is linted. Every finding is one line of the form
// "file:line: level: message".
#include "FuzzSupport.h"

#include "script/Lint.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame();
    static const char* const kNames[] = {"script/start.txt", "flags.txt", "anime/aoi.img", "map/town.txt",
                                         "script/sub.txt"};
    const std::string input = mFuzz::Bytes(data, size);
    size_t at = 0;
    for (const char* name : kNames)
    {
        if (at > input.size()) break;
        size_t end = input.find('\0', at);
        if (end == std::string::npos) end = input.size();
        mFuzz::PutData(name, input.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::string> report;
    LintGame(report);
    for (const std::string& line : report)
        if (line.find('\n') != std::string::npos || line.find(": ") == std::string::npos) std::abort();
    return 0;
}
