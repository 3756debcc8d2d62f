#include "platform/posix/Modules.h"

#include "platform/Files.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>

#ifndef KESTRUNE_MODULE_DIR
#define KESTRUNE_MODULE_DIR ""
#endif

namespace mPlatform
{

void* ModuleEntry(const char* fileName, const char* entryName)
{
    // Every module is opened by one thread at a time; the handles stay for the whole run.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::string program;
    std::string beside;
    if (GetProgramPath(program))
    {
        const size_t slash = program.find_last_of('/');
        if (slash != std::string::npos) beside = program.substr(0, slash + 1) + fileName;
    }
    const std::string installed = std::string(KESTRUNE_MODULE_DIR) + "/" + fileName;
    std::string reason;
    for (const std::string& path :
         {beside, std::string(KESTRUNE_MODULE_DIR[0] ? installed : ""), std::string(fileName)})
    {
        if (path.empty()) continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
        {
            if (const char* error = dlerror()) reason = error;
            continue;
        }
        if (void* entry = dlsym(module, entryName)) return entry;
        reason = std::string(path) + ": no " + entryName;
        dlclose(module);
    }
    std::fprintf(stderr, "kestrune: the module %s cannot be loaded (%s)\n", fileName, reason.c_str());
    return nullptr;
}

} // namespace mPlatform
