#include "platform/posix/Modules.h"

#include "platform/Files.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef KESTRUNE_MODULE_DIR
#define KESTRUNE_MODULE_DIR ""
#endif
#ifndef KESTRUNE_MODULE_SUBDIR
#define KESTRUNE_MODULE_SUBDIR ""
#endif

namespace mPlatform
{

namespace
{
// Where a file of the program's own lies: beside the program, lib/kestrune beside its bin/,
// the folder the build installs into.
std::vector<std::string> InstalledPaths(const char* fileName)
{
    std::vector<std::string> paths;
    std::string program;
    if (GetProgramPath(program))
    {
        const size_t slash = program.find_last_of('/');
        if (slash != std::string::npos)
        {
            const std::string folder = program.substr(0, slash + 1);
            paths.push_back(folder + fileName);
            // Installed under any prefix: bin/kestrune finds lib/kestrune/ beside bin/.
            if (KESTRUNE_MODULE_SUBDIR[0])
                paths.push_back(folder + "../" + KESTRUNE_MODULE_SUBDIR + "/" + fileName);
        }
    }
    if (KESTRUNE_MODULE_DIR[0]) paths.push_back(std::string(KESTRUNE_MODULE_DIR) + "/" + fileName);
    return paths;
}
} // namespace

void* ModuleEntry(const char* fileName, const char* entryName)
{
    // Every module is opened by one thread at a time; the handles stay for the whole run.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> paths = InstalledPaths(fileName);
    paths.push_back(fileName);
    std::string reason;
    for (const std::string& path : paths)
    {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
        {
            if (const char* error = dlerror()) reason = error;
            continue;
        }
        if (void* entry = dlsym(module, entryName)) return entry;
        reason = path + ": no " + entryName;
        dlclose(module);
    }
    std::fprintf(stderr, "kestrune: the module %s cannot be loaded (%s)\n", fileName, reason.c_str());
    return nullptr;
}

bool FindHelperProgram(const char* fileName, std::string& path)
{
    for (const std::string& candidate : InstalledPaths(fileName))
    {
        struct stat info = {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
        {
            path = candidate;
            return true;
        }
    }
    path.clear();
    return false;
}

} // namespace mPlatform
