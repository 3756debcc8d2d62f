#include "res/Log.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "res/Bytes.h"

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
    // No place for a log file: entries go to standard error.
    bool toStandardError = false;
    // Bytes in the log as this program last left it.
    uint64_t size = 0;
    // The last entry written, and how often it came again since without being written.
    std::string lastEntry;
    uint32_t repeats = 0;
    // Where entries are echoed (null: nowhere), and the script line being run.
    std::FILE* echo = nullptr;
    std::string placeFile;
    int placeLine = 0;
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

// An entry on standard error, as UTF-8 where it converts, its control bytes shown.
void WriteToStandardError(const std::string& text)
{
    std::string shown;
    if (!mPlatform::SjisToUtf8(text.c_str(), shown)) shown = text;
    shown = EscapeControlBytes(shown, true);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

void Append(const std::string& text)
{
    if (gLog.toStandardError)
    {
        WriteToStandardError(text);
        return;
    }
    // Only the log itself moves, and only to its own older name in its own folder: a link or
    // anything else that is not a plain file of that name is never renamed.
    if (gLog.size > 0 && gLog.size + text.size() > kLogLimit && mPlatform::IsPlainFile(gLog.path.c_str()))
    {
        mPlatform::RenameFile(gLog.path.c_str(), OldLogPath().c_str());
        gLog.size = 0;
    }
    // One open, one write and one close per entry, so entries never interleave. The file is
    // never opened through a link, and a FIFO or device in its place is left alone.
    if (mPlatform::AppendToFile(gLog.path.c_str(), text.data(), text.size()))
        gLog.size += text.size();
    else if (mPlatform::PathExists(gLog.path.c_str()) && !mPlatform::IsPlainFile(gLog.path.c_str()))
        WriteToStandardError(text);
}

// One entry as the terminal gets it: UTF-8, on one line, after the script line being run.
void Echo(const std::string& entry)
{
    if (!gLog.echo) return;
    std::string utf8;
    mPlatform::SjisToUtf8(entry.c_str(), utf8);
    std::string line;
    if (!gLog.placeFile.empty())
    {
        // The script's name is the game's: UTF-8 where it converts, its control bytes shown.
        std::string name;
        if (!mPlatform::SjisToUtf8(gLog.placeFile.c_str(), name)) name = gLog.placeFile;
        line = "script/" + EscapeControlBytes(name) + ":" + std::to_string(gLog.placeLine) + ": ";
    }
    // Line breaks with the tabs and ideographic spaces that indent the next line become one
    // space; control bytes left over are shown, never obeyed by the terminal.
    bool gap = false;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const char c = utf8[i];
        if (c == '\n' || c == '\r' || c == '\t' || utf8.compare(i, 3, "\xE3\x80\x80") == 0)
        {
            if (c != '\n' && c != '\r' && c != '\t') i += 2;
            gap = true;
            continue;
        }
        if (gap && !line.empty() && line.back() != ' ') line += ' ';
        gap = false;
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            line += hex;
        }
        else
            line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line += '\n';
    std::fputs(line.c_str(), gLog.echo);
    std::fflush(gLog.echo);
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
    Echo(line);
}

} // namespace

void SetLogPath(const char* path)
{
    FlushLog();
    std::FILE* const echo = gLog.echo;
    gLog = sLogState{};
    gLog.path = (path && *path) ? path : "debug.txt";
    gLog.echo = echo;
}

void SetLogEcho(std::FILE* stream)
{
    gLog.echo = stream;
}

void SetLogPlace(const char* file, int line)
{
    if (!gLog.echo) return;
    if (file)
        gLog.placeFile = file;
    else
        gLog.placeFile.clear();
    gLog.placeLine = line;
}

void SetLogToStandardError()
{
    FlushLog();
    gLog = sLogState{};
    gLog.toStandardError = true;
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
    Echo(entry);
    gLog.lastEntry = std::move(entry);
}
