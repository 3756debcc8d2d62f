// Back ends that only some runs need (the GTK menus and dialogs, the FFmpeg movie player) are
// shared libraries of their own, opened on first use: a run that never shows a menu or a
// movie never maps them or the libraries behind them.
#pragma once

#include <string>

namespace mPlatform
{

// The module's entry point (a C function returning its table), looked up once: the module is
// searched beside the program, then in lib/kestrune beside the program's bin/ (wherever it is
// installed), then in the folder the build installs into, then where the dynamic loader looks. Null when it
// cannot be had; the reason is written to the standard error once.
void* ModuleEntry(const char* fileName, const char* entryName);

// A helper program installed with the modules (an executable file of that name in the same
// folders, never one found through PATH): true with its path.
bool FindHelperProgram(const char* fileName, std::string& path);

} // namespace mPlatform
