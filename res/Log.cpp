#include "res/Log.h"

#include "platform/Files.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

// The log is kept below this size: the entry that would pass it first moves the log to its
// one older generation (replacing the one before) and begins a new log.
constexpr uint64_t kLogLimit = 1024 * 1024;
// An entry repeated this many times in a row gets its count written, and the count restarts.
constexpr uint32_t kRepeatReport = 1000;

struct sLogState
{
    std::string path = "debug.txt";
    // Bytes in the log as this program last left it.
    uint64_t size = 0;
    // The last entry written, and how often it came again since without being written.
    std::string lastEntry;
    uint32_t repeats = 0;
};
sLogState gLog;

// The log as it is on disk now. A log that was removed, emptied or written by someone else
// since our last entry no longer ends with that entry, so it is not counted as repeated.
void LookAtFile()
{
    uint64_t size = 0;
    if (!mPlatform::FileSize(gLog.path.c_str(), size)) size = 0;
    if (size != gLog.size)
    {
        gLog.lastEntry.clear();
        gLog.repeats = 0;
        gLog.size = size;
    }
}

void Append(const std::string& text)
{
    if (gLog.size > 0 && gLog.size + text.size() > kLogLimit)
    {
        mPlatform::RenameFile(gLog.path.c_str(), OldLogPath().c_str());
        gLog.size = 0;
    }
    // One open, one write and one close per entry, so entries never interleave.
    if (mPlatform::AppendToFile(gLog.path.c_str(), text.data(), text.size())) gLog.size += text.size();
}

void WriteRepeatCount()
{
    if (gLog.repeats == 0) return;
    char line[96];
    // （直前の行がさらに%u回繰り返されました）
    std::snprintf(line, sizeof line,
                  "\x81i\x92\xBC\x91O\x82\xCC\x8Ds\x82\xAA\x82\xB3\x82\xE7\x82\xC9%u\x89\xF1\x8C"
                  "J\x82\xE8\x95\xD4\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81j\n",
                  static_cast<unsigned>(gLog.repeats));
    gLog.repeats = 0;
    Append(line);
}

} // namespace

void SetLogPath(const char* path)
{
    FlushLog();
    gLog = sLogState{};
    gLog.path = (path && *path) ? path : "debug.txt";
}

const char* LogPath()
{
    return gLog.path.c_str();
}

std::string OldLogPath()
{
    const std::string& path = gLog.path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // "debug.txt" keeps its extension last: "debug.old.txt".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return path.substr(0, dot) + ".old" + path.substr(dot);
    return path + ".old";
}

void FlushLog()
{
    LookAtFile();
    WriteRepeatCount();
    gLog.lastEntry.clear();
}

void LogMessage(const char* format, ...)
{
    if (!format) return;
    va_list args;
    va_start(args, format);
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
    entry.back() = '\n';

    // The same entry over and over (a failing line of a scenario that restarts) is written
    // once, and then as a count.
    LookAtFile();
    if (entry == gLog.lastEntry)
    {
        if (++gLog.repeats >= kRepeatReport) WriteRepeatCount();
        return;
    }
    WriteRepeatCount();
    Append(entry);
    gLog.lastEntry = std::move(entry);
}
