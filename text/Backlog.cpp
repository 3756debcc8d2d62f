#include "text/Backlog.h"

#include "res/Bytes.h"

#include <cstring>

namespace mLogBox
{

namespace
{

// Bytes of the message window's markup: line break, pause, enlarged text on and off.
bool IsMarkupByte(uint8_t b)
{
    return b == '/' || b == '@' || b == '[' || b == ']';
}

struct sRing
{
    cLogNode entries[kLogEntries];
    int32_t write = 0;
    int32_t pageStart = 0;
    std::string pendingVoice;
    // The pending voice was taken back from a restored page: the page's first line plays it.
    bool replayVoice = false;
};

sRing gRing;

// The fields of a record are joined with tabs: a tab inside one would move the fields apart
// after a load, so it is stored as a space. A tab is never the second byte of a double-byte
// character, so the replacement cannot split one.
std::string WithoutTabs(const char* s)
{
    std::string out = s;
    for (char& c : out)
        if (c == '\t') c = ' ';
    return out;
}

// The longest prefix of s of at most limit bytes that ends on a character boundary.
size_t CharacterPrefix(const std::string& s, size_t limit)
{
    size_t i = 0;
    while (i < s.size())
    {
        const size_t step = IsSjisLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

// A record cut at its field's end may end in half a double-byte character: drop that half.
void DropDanglingLeadByte(std::string& s)
{
    size_t i = 0;
    while (i < s.size())
    {
        if (IsSjisLeadByte(static_cast<uint8_t>(s[i])))
        {
            if (i + 1 >= s.size())
            {
                s.resize(i);
                return;
            }
            i += 2;
        }
        else
            ++i;
    }
}

} // namespace

void Clear()
{
    for (cLogNode& entry : gRing.entries)
        entry = cLogNode{};
    gRing.write = 0;
    gRing.pageStart = 0;
}

void Reset()
{
    Clear();
    gRing.pendingVoice.clear();
    gRing.replayVoice = false;
}

void SetPendingVoice(const char* path)
{
    if (!path) return;
    gRing.pendingVoice = path;
    // The replayed page runs its own "voice" command: that one plays it.
    gRing.replayVoice = false;
}

void ReplayPageVoice()
{
    const std::string& voice = gRing.entries[gRing.pageStart].voice;
    if (voice.empty()) return;
    gRing.pendingVoice = voice;
    gRing.replayVoice = true;
}

bool TakeReplayVoice(std::string& path)
{
    if (!gRing.replayVoice) return false;
    gRing.replayVoice = false;
    path = gRing.pendingVoice;
    return !path.empty();
}

void AddLine(const char* name, const char* text)
{
    if (!name || !text) return;
    cLogNode& entry = gRing.entries[gRing.write];
    gRing.write = (gRing.write + 1) % kLogEntries;

    std::string cleaned;
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
    {
        if (IsSjisLeadByte(*p))
        {
            // A lead byte at the very end has no character to finish: the text ends there.
            if (p[1] == 0) break;
            cleaned += static_cast<char>(p[0]);
            cleaned += static_cast<char>(p[1]);
            ++p;
            continue;
        }
        if (!IsMarkupByte(*p)) cleaned += static_cast<char>(*p);
    }

    entry.name = WithoutTabs(name);
    entry.text = WithoutTabs(cleaned.c_str());
    entry.voice = WithoutTabs(gRing.pendingVoice.c_str());
    gRing.pendingVoice.clear();
}

void MarkPageStart()
{
    gRing.pageStart = gRing.write;
}

bool Get(int32_t distance, cLogNode& out)
{
    if (distance < 0 || distance >= kLogEntries) return false;
    out = gRing.entries[(gRing.write - distance + kLogEntries) % kLogEntries];
    return true;
}

void Store(uint8_t* block)
{
    std::memset(block, 0, kBlockBytes);
    WriteLE32(block, static_cast<uint32_t>(gRing.pageStart));
    // A page whose first line is not shown yet keeps the voice announced for that line in the
    // entry the line will fill: a restored page plays it again (ReplayPageVoice).
    const bool lineToCome = gRing.write == gRing.pageStart && !gRing.pendingVoice.empty();
    cLogNode toCome;
    toCome.voice = WithoutTabs(gRing.pendingVoice.c_str());
    for (int32_t i = 0; i < kLogEntries; ++i)
    {
        const cLogNode& entry = lineToCome && i == gRing.pageStart ? toCome : gRing.entries[i];
        // 499 bytes of fields and tabs. What does not fit is cut at a character boundary:
        // the text first, then the name; the voice path is kept whole whenever it fits at all,
        // since a cut path could not play.
        size_t budget = kRecordBytes - 1 - 2;
        const size_t voice = CharacterPrefix(entry.voice, budget);
        budget -= voice;
        const size_t name = CharacterPrefix(entry.name, budget);
        budget -= name;
        const size_t text = CharacterPrefix(entry.text, budget);

        char* record = reinterpret_cast<char*>(block + 4 + size_t(i) * kRecordBytes);
        size_t at = 0;
        std::memcpy(record + at, entry.text.data(), text);
        at += text;
        record[at++] = '\t';
        std::memcpy(record + at, entry.name.data(), name);
        at += name;
        record[at++] = '\t';
        std::memcpy(record + at, entry.voice.data(), voice);
    }
}

void Restore(const uint8_t* block)
{
    Clear();
    const int32_t position = static_cast<int32_t>(ReadLE32(block));
    if (position < 0 || position >= kLogEntries) return;
    gRing.write = position;
    gRing.pageStart = position;

    for (int32_t i = 0; i < kLogEntries; ++i)
    {
        const char* record = reinterpret_cast<const char*>(block + 4 + size_t(i) * kRecordBytes);
        std::string whole(record, strnlen(record, kRecordBytes - 1));
        DropDanglingLeadByte(whole);

        cLogNode& entry = gRing.entries[i];
        const size_t firstTab = whole.find('\t');
        entry.text = whole.substr(0, firstTab);
        if (firstTab == std::string::npos) continue;
        const size_t secondTab = whole.find('\t', firstTab + 1);
        entry.name = whole.substr(firstTab + 1, secondTab == std::string::npos ? std::string::npos
                                                                               : secondTab - firstTab - 1);
        if (secondTab != std::string::npos) entry.voice = whole.substr(secondTab + 1);
    }
}

int32_t WritePosition()
{
    return gRing.write;
}

int32_t PageStart()
{
    return gRing.pageStart;
}

const std::string& PendingVoice()
{
    return gRing.pendingVoice;
}

} // namespace mLogBox
