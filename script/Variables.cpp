#include "script/Variables.h"

#include "res/Bytes.h"
#include "res/Log.h"
#include "res/File.h"
#include "res/GameText.h"
#include "script/Expression.h"
#include "res/SaveFolder.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

sVariables gVariables;

namespace
{

const char kGlobalFlagFile[] = "flagdata.000";
const char kFileFlagFile[] = "flagdata.001";

// An assignment whose name is this long or longer fails the line.
constexpr size_t kMaxAssignedName = 251;

void EncodeValues(const int32_t* values, uint8_t* dest)
{
    for (int i = 0; i < kVariableSlots; ++i)
    {
        WriteLE32(dest + i * 4, static_cast<uint32_t>(values[i]));
    }
}

void DecodeValues(const uint8_t* src, int32_t* values)
{
    for (int i = 0; i < kVariableSlots; ++i)
    {
        values[i] = static_cast<int32_t>(ReadLE32(src + i * 4));
    }
}

// Flag files that exist but could not be read. They hold the player's progress, so they are
// never overwritten for the rest of the run: their values live in memory only.
bool gGlobalsUnreadable = false;
bool gFileFlagsUnreadable = false;

bool& Unreadable(const char* name)
{
    return strcmp(name, kGlobalFlagFile) == 0 ? gGlobalsUnreadable : gFileFlagsUnreadable;
}

// Writing is best effort: a flag file that cannot be written leaves the values in memory.
// It is replaced without a flush to the disk, and paced: scripts assign G variables in
// loops, and neither a disk wait nor a whole rewrite per assignment may stall them. What
// waits is written a frame later, at the next look at the window's events, or at exit.
void WriteFlagFile(const char* name, const sVariableTable& table)
{
    if (Unreadable(name)) return;
    uint8_t block[kVariableBlockBytes];
    EncodeValues(table.values, block);
    WritePacedSaveFolderFile(name, block, sizeof(block));
}

// A missing file leaves the values 0, a short one fills the first slots only. One that is
// there but cannot be read (permissions, an I/O error) is kept from being overwritten.
void ReadFlagFile(const char* name, sVariableTable& table)
{
    uint8_t block[kVariableBlockBytes] = {};
    bool& unreadable = Unreadable(name);
    unreadable = !ReadSaveFolderFile(name, block, sizeof(block)) && SaveFolderFileExists(name);
    if (unreadable)
    {
        // clang-format off
        LogMessage("\x83t\x83\x89\x83O\x83t\x83@\x83" "C\x83\x8B\x81w%s\x81x\x82\xF0\x93\xC7\x82\xDF\x82\xC8\x82\xA2"
                   "\x82\xCC\x82\xC5\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1", // フラグファイル『%s』を読めないので書き込みません
                   name);
        // clang-format on
    }
    DecodeValues(block, table.values);
}

// The slots each table's definitions named, so that forgetting and indexing the names
// visit only those.
std::vector<int> gNamedSlots[3];

// The three tables in lookup order.
sVariableTable* const kTables[3] = {&gVariables.locals, &gVariables.globals, &gVariables.fileFlags};

// The slot number of a definition line: blanks, an optional sign, then digits up to the
// first other byte; no digits reads as 0. Anything outside 0..999 gives -1.
int ParseSlot(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        if (value >= kVariableSlots) return -1;
    }
    if (negative && value != 0) return -1;
    return value;
}

void ParseDefinitionLine(const char* line, const char* end)
{
    const char* eq = static_cast<const char*>(memchr(line, '=', static_cast<size_t>(end - line)));
    if (!eq) return;
    int t = 0; // L, G, F
    switch (*line)
    {
    case 'L':
        t = 0;
        break;
    case 'G':
        t = 1;
        break;
    case 'F':
        t = 2;
        break;
    default:
        return;
    }
    const int slot = ParseSlot(line + 1, eq);
    if (slot < 0) return;
    std::string& name = kTables[t]->names[slot];
    if (name.empty()) gNamedSlots[t].push_back(slot);
    // The name is taken byte for byte, blanks included: "L1 = a" names slot 1 " a".
    name.assign(eq + 1, end);
}

void ParseDefinitions(const char* text)
{
    const char* p = text;
    const char* end = text + strlen(text);
    // Only lines ended by a carriage return count; text after the last one is not read.
    for (;;)
    {
        const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<size_t>(end - p)));
        if (!cr) break;
        ParseDefinitionLine(p, cr);
        p = cr + 1;
        if (p < end && *p == '\n') ++p;
    }
}

// Each table's names, with the lowest slot that holds each one, so that a lookup does not
// walk a thousand slots of three tables. Made anew whenever the names change.
std::unordered_map<std::string, int> gSlotOf[3];

void IndexNames()
{
    for (int t = 0; t < 3; ++t)
    {
        gSlotOf[t].clear();
        for (const int slot : gNamedSlots[t])
        {
            const std::string& name = kTables[t]->names[slot];
            if (name.empty()) continue;
            const auto placed = gSlotOf[t].emplace(name, slot);
            if (!placed.second && slot < placed.first->second) placed.first->second = slot;
        }
    }
}

void ForgetNames()
{
    for (int t = 0; t < 3; ++t)
    {
        for (const int slot : gNamedSlots[t])
            kTables[t]->names[slot].clear();
        gNamedSlots[t].clear();
        gSlotOf[t].clear();
    }
}

struct sSlot
{
    sVariableTable* table = nullptr;
    int slot = -1;
};

// The slot a name reads or writes among the first `tables` tables (L, G, F in that order):
// the lowest slot number, and at the same number the earlier table.
sSlot FindSlot(const char* name, int tables)
{
    sSlot found;
    if (!name || !*name) return found;
    const std::string key(name);
    for (int t = 0; t < tables; ++t)
    {
        const auto it = gSlotOf[t].find(key);
        if (it == gSlotOf[t].end()) continue;
        if (found.slot < 0 || it->second < found.slot) found = sSlot{kTables[t], it->second};
    }
    return found;
}

} // namespace

bool LoadVariableDefinitions(const char* fileName)
{
    ForgetNames();

    if (!fileName || strlen(fileName) >= 260) return false;
    cFile file;
    if (!file.Open(nullptr, fileName) || !file.FitsWhole(kMaxWholeText)) return false;
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(file.size) + 1]());
    if (!text || !file.Read(text.get(), file.size)) return false;
    const uint32_t size = file.size;
    text[size] = '\0';
    file.Close();

    // A UTF-8 "flags.txt" (it begins with the byte-order mark) is read as its Shift-JIS form.
    if (HasUtf8Mark(std::string_view(text.get(), size)))
        ParseDefinitions(Utf8TextToSjis(std::string_view(text.get() + 3, size - 3), fileName).c_str());
    else
        ParseDefinitions(text.get());
    IndexNames();

    ReadFlagFile(kGlobalFlagFile, gVariables.globals);
    ReadFlagFile(kFileFlagFile, gVariables.fileFlags);
    return true;
}

int32_t GetVariable(const char* name)
{
    const sSlot found = FindSlot(name, 3);
    if (found.table) return found.table->values[found.slot];
    LogMessage("\x95\xCF\x90\x94\x81w%s\x81x\x82\xCD\x92\xE8\x8B`"
               "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1",
               name); // 変数『%s』は定義されていません
    return 0;
}

void SetVariable(const char* name, int32_t value)
{
    // F flags are set by the engine only; scripts cannot assign them.
    const sSlot found = FindSlot(name, 2);
    if (found.table)
    {
        found.table->values[found.slot] = value;
        if (found.table == &gVariables.globals) WriteFlagFile(kGlobalFlagFile, gVariables.globals);
        return;
    }
    LogMessage("\x95\xCF\x90\x94\x81w%s\x81x\x82\xCD\x96\xA2\x92\xE8\x8B`", name); // 変数『%s』は未定義
}

bool ExecuteAssignment(cScript& context, const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* nameStart = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '=')
        ++p;
    const size_t nameLength = static_cast<size_t>(p - nameStart);
    if (nameLength >= kMaxAssignedName) return false;
    const char* eq = strchr(nameStart, '=');
    if (!eq) return false;
    const char* expr = eq;
    while (*expr == ' ' || *expr == '\t' || *expr == '=')
        ++expr;

    const int32_t value = EvaluateExpression(expr);
    char name[kMaxAssignedName];
    memcpy(name, nameStart, nameLength);
    name[nameLength] = '\0';
    SetVariable(name, value);
    return true;
}

void MarkFileSeen(const char* fileName)
{
    if (!fileName || !*fileName) return;
    const auto it = gSlotOf[2].find(fileName);
    if (it == gSlotOf[2].end()) return;
    gVariables.fileFlags.values[it->second] = 1;
    WriteFlagFile(kFileFlagFile, gVariables.fileFlags);
}

void ResetLocals()
{
    memset(gVariables.locals.values, 0, sizeof(gVariables.locals.values));
}

void SaveLocalVariables(uint8_t* dest)
{
    EncodeValues(gVariables.locals.values, dest);
}

void LoadLocalVariables(const uint8_t* src)
{
    DecodeValues(src, gVariables.locals.values);
}

void ResetVariables()
{
    ForgetNames();
    for (sVariableTable* t : kTables)
        memset(t->values, 0, sizeof(t->values));
    gGlobalsUnreadable = false;
    gFileFlagsUnreadable = false;
}
