#include "script/Variables.h"

#include "res/Bytes.h"
#include "res/Log.h"
#include "res/File.h"
#include "script/Expression.h"
#include "res/SaveFolder.h"

#include <cstring>
#include <memory>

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

// Writing is best effort: a flag file that cannot be written leaves the values in memory.
// It is replaced at once (a killed program keeps every assignment made) but not flushed to
// the disk: scripts assign G variables in loops, and a disk wait per assignment stalls them.
void WriteFlagFile(const char* name, const sVariableTable& table)
{
    uint8_t block[kVariableBlockBytes];
    EncodeValues(table.values, block);
    WriteSaveFolderFile(name, block, sizeof(block), eSaveFlush::No);
}

// A missing file leaves the values 0, a short one fills the first slots only.
void ReadFlagFile(const char* name, sVariableTable& table)
{
    uint8_t block[kVariableBlockBytes] = {};
    ReadSaveFolderFile(name, block, sizeof(block));
    DecodeValues(block, table.values);
}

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
    sVariableTable* table = nullptr;
    switch (*line)
    {
    case 'L':
        table = &gVariables.locals;
        break;
    case 'G':
        table = &gVariables.globals;
        break;
    case 'F':
        table = &gVariables.fileFlags;
        break;
    default:
        return;
    }
    const int slot = ParseSlot(line + 1, eq);
    if (slot < 0) return;
    // The name is taken byte for byte, blanks included: "L1 = a" names slot 1 " a".
    table->names[slot].assign(eq + 1, end);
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

bool Matches(const std::string& slotName, const char* name)
{
    return !slotName.empty() && slotName == name;
}

} // namespace

bool LoadVariableDefinitions(const char* fileName)
{
    for (sVariableTable* t : {&gVariables.locals, &gVariables.globals, &gVariables.fileFlags})
        for (std::string& n : t->names)
            n.clear();

    if (!fileName || strlen(fileName) >= 260) return false;
    cFile file;
    if (!file.Open(nullptr, fileName)) return false;
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(file.size) + 1]);
    if (!text || !file.Read(text.get(), file.size)) return false;
    text[file.size] = '\0';
    file.Close();

    ParseDefinitions(text.get());

    ReadFlagFile(kGlobalFlagFile, gVariables.globals);
    ReadFlagFile(kFileFlagFile, gVariables.fileFlags);
    return true;
}

int32_t GetVariable(const char* name)
{
    for (int i = 0; i < kVariableSlots; ++i)
    {
        if (Matches(gVariables.locals.names[i], name)) return gVariables.locals.values[i];
        if (Matches(gVariables.globals.names[i], name)) return gVariables.globals.values[i];
        if (Matches(gVariables.fileFlags.names[i], name)) return gVariables.fileFlags.values[i];
    }
    LogMessage("\x95\xCF\x90\x94\x81w%s\x81x\x82\xCD\x92\xE8\x8B`"
               "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1",
               name); // 変数『%s』は定義されていません
    return 0;
}

void SetVariable(const char* name, int32_t value)
{
    // F flags are set by the engine only; scripts cannot assign them.
    for (int i = 0; i < kVariableSlots; ++i)
    {
        if (Matches(gVariables.locals.names[i], name))
        {
            gVariables.locals.values[i] = value;
            return;
        }
        if (Matches(gVariables.globals.names[i], name))
        {
            gVariables.globals.values[i] = value;
            WriteFlagFile(kGlobalFlagFile, gVariables.globals);
            return;
        }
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
    for (int i = 0; i < kVariableSlots; ++i)
    {
        if (Matches(gVariables.fileFlags.names[i], fileName))
        {
            gVariables.fileFlags.values[i] = 1;
            WriteFlagFile(kFileFlagFile, gVariables.fileFlags);
            return;
        }
    }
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
    for (sVariableTable* t : {&gVariables.locals, &gVariables.globals, &gVariables.fileFlags})
    {
        for (std::string& n : t->names)
            n.clear();
        memset(t->values, 0, sizeof(t->values));
    }
}
