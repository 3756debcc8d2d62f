#include "script/Commands.h"

#include "script/Script.h"
#include "script/Variables.h"
#include "text/MsgWindow.h"

#include <cstring>

cParams gParams;

// One handler per command. Each reads its words from gParams and returns true; only img
// can fail. Handlers whose subsystem is not in place yet accept their words and do nothing.
namespace
{

bool SameIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

bool CmdWait() { return true; }

bool CmdReset()
{
    ResetLocals();
    return true;
}

bool CmdChapter()
{
    SetChapter(gParams.Item(0), gParams.Item(1));
    return true;
}

bool CmdImg() { return true; }
bool CmdFade() { return true; }
bool CmdFadeout() { return true; }
bool CmdBgm() { return true; }
bool CmdEnv() { return true; }
bool CmdSe() { return true; }
bool CmdVoice() { return true; }
bool CmdFlash() { return true; }
bool CmdShake() { return true; }
bool CmdWipe() { return true; }
bool CmdFilter() { return true; }

// Kept for scripts that still use it; it has no effect.
bool CmdWater() { return true; }

bool CmdFiles() { return true; }
bool CmdConfig() { return true; }
bool CmdMovie() { return true; }
bool CmdExec() { return true; }
bool CmdCustom() { return true; }
// Window modes by name, letter case ignored; any other word leaves the mode as it is.
bool CmdMode()
{
    static const struct
    {
        const char* name;
        uint8_t mode;
    } kModes[] = {{"adv", kWindowAdv},   {"novel", kWindowNovel}, {"novel2", kWindowNovel2},
                  {"dual", kWindowDual}, {"multi", kWindowMulti}, {"system", kWindowSystem}};
    const char* word = gParams.Item(0);
    for (const auto& m : kModes)
        if (SameIgnoringCase(word, m.name))
        {
            SetWindowMode(m.mode);
            break;
        }
    return true;
}

struct sCommand
{
    const char* name;
    bool (*handler)();
};

const sCommand kCommands[] = {
    {"wait", CmdWait},     {"reset", CmdReset},   {"chapter", CmdChapter}, {"img", CmdImg},       {"fade", CmdFade},
    {"fadeout", CmdFadeout}, {"bgm", CmdBgm},     {"env", CmdEnv},         {"se", CmdSe},         {"voice", CmdVoice},
    {"flash", CmdFlash},   {"shake", CmdShake},   {"wipe", CmdWipe},       {"filter", CmdFilter}, {"water", CmdWater},
    {"files", CmdFiles},   {"config", CmdConfig}, {"movie", CmdMovie},     {"exec", CmdExec},     {"custom", CmdCustom},
    {"mode", CmdMode},
};
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == 21, "the command table has 21 commands");

} // namespace

bool DispatchCommand(const char* name, const char* arguments)
{
    gParams.Parse(arguments);
    for (const sCommand& command : kCommands)
        if (strcmp(command.name, name) == 0)
            return command.handler();
    return false;
}
