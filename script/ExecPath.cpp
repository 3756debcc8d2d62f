/*
 * Turns a Shift-JIS name from a script line into a native path under a given folder, refusing by
 * its text alone any name that could lead elsewhere. The folder callers pass in comes from
 * ProgramFolder, where a non-empty override takes precedence over the program's own location.
 */
#include "script/ExecPath.h"

#include "platform/Files.h"
#include "platform/Text.h"

namespace
{
std::string gProgramFolder;
} // namespace

std::string ProgramFolder()
{
    if (!gProgramFolder.empty()) return gProgramFolder;
    std::string program;
    if (!mPlatform::GetProgramPath(program)) return ".";
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

void SetProgramFolder(const char* folder)
{
    gProgramFolder = folder ? folder : "";
}

bool BuildExecPath(const char* programFolder, const char* name, std::string& out)
{
    out.clear();
    if (!programFolder || !name || !name[0]) return false;

    // Convert first: a Shift-JIS trail byte can be 0x5C, which is no separator.
    std::string native;
    if (!mPlatform::SjisToUtf8(name, native) || native.empty()) return false;
    for (char& c : native)
        if (c == '\\') c = '/';

    if (native[0] == '/') return false;
    if (native.size() >= 2 && native[1] == ':') return false;
    // Every part must stay inside the folder: no "..", wherever it stands.
    size_t start = 0;
    // The parts of "a/../b" are "a", ".." and "b", and the second refuses it; "a..b" is one part
    // and passes. After a trailing slash, start equals the size and the last part is empty.
    while (start <= native.size())
    {
        size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        if (native.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }

    out = programFolder;
    if (out.empty() || out.back() != '/') out += '/';
    out += native;
    return true;
}
