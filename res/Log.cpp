/*
 * Formats each entry in memory, then appends it whole to the file logPath names at that moment.
 */
#include "res/Log.h"

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
std::string logPath = "debug.txt";
}

void SetLogPath(const char* path)
{
    // Null or empty goes back to the default.
    logPath = (path && *path) ? path : "debug.txt";
}

const char* LogPath()
{
    return logPath.c_str();
}

void LogMessage(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0)
    {
        va_end(args);
        return;
    }
    std::string entry(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(entry.data(), entry.size(), format, args);
    va_end(args);
    // The line end replaces the terminating NUL: "abc" goes out as four bytes, "abc\n".
    entry.back() = '\n';
    // One open, one write and one close per entry, so entries never interleave.
    mPlatform::AppendToFile(logPath.c_str(), entry.data(), entry.size());
}
