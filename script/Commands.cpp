#include "script/Commands.h"

#include "app/Dialogs.h"
#include "app/Input.h"
#include "app/SystemHooks.h"
#include "app/Movie.h"
#include "app/Window.h"
#include "gfx/Frame.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "res/Bytes.h"
#include "res/File.h"
#include "res/Log.h"
#include "script/ExecPath.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "sound/Sound.h"
#include "spots/Quiz.h"
#include "stage/Effects.h"
#include "stage/Stage.h"
#include "text/Backlog.h"
#include "text/MsgWindow.h"

#include <climits>
#include <cstring>
#include <string>

cParams gParams;

// One handler per command. Each reads its words from gParams and returns true; only img
// can fail. Handlers whose subsystem is not in place yet accept their words and do nothing.
namespace
{

int32_t Number(int index)
{
    return ReadDecimal32(gParams.Item(index));
}

// A word that begins with a digit; "-5" does not.
bool BeginsWithDigit(int index)
{
    const char c = gParams.Item(index)[0];
    return c >= '0' && c <= '9';
}

// Times of 0 or less mean the usual half second.
uint32_t TimeOrDefault(int32_t ms)
{
    return ms > 0 ? uint32_t(ms) : 500u;
}

// A layer's name text holds at most 259 bytes; a longer one is cut at a character boundary.
std::string LayerNameText(const char* word)
{
    constexpr size_t kLimit = 259;
    size_t length = 0;
    for (size_t i = 0; word[i];)
    {
        const size_t step = IsSjisLeadByte(uint8_t(word[i])) && word[i + 1] ? 2 : 1;
        if (i + step > kLimit) break;
        i += step;
        length = i;
    }
    return std::string(word, length);
}

bool CmdWait()
{
    ClearInput();
    TimedWait(Number(0));
    return true;
}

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

// img layer [name[#section]] [x] [y]
bool CmdImg()
{
    const int32_t layer = Number(0);
    std::string name = LayerNameText(gParams.Item(1));
    if (!name.empty())
    {
        int32_t section = 0;
        const size_t hash = name.find('#');
        if (hash != std::string::npos)
        {
            section = ReadDecimal32(name.c_str() + hash + 1);
            name.resize(hash);
        }
        // "#n" alone switches the section of what the layer already holds.
        if (!name.empty())
        {
            MarkFileSeen(name.c_str());
            if (layer == 0) ClearAllLayers();
            if (!LoadLayer(layer, name.c_str())) return false;
        }
        SelectSection(layer, section);
    }
    else if (gParams.Item(0)[0])
        ClearLayer(layer);
    else
        ClearAllLayers();

    // Applied after the section step, so they override the slot position.
    if (BeginsWithDigit(2)) SetLayerX(layer, Number(2));
    if (BeginsWithDigit(3)) SetLayerY(layer, Number(3));
    return true;
}

bool CmdFade()
{
    StartCrossfade(TimeOrDefault(Number(0)));
    return true;
}

// fadeout [name] [ms]: the stage as it stands goes on screen at once, then fades to one
// background ("black" when the first word is the time).
bool CmdFadeout()
{
    StartCrossfade(0);
    ClearAllLayers();
    int32_t ms;
    if (BeginsWithDigit(0))
    {
        LoadLayer(0, "black");
        ms = Number(0);
    }
    else
    {
        LoadLayer(0, gParams.Item(0));
        ms = Number(1);
    }
    StartCrossfade(TimeOrDefault(ms));
    return true;
}
// bgm name [noloop] | bgm fade | bgm
bool CmdBgm()
{
    const char* name = gParams.Item(0);
    MarkFileSeen(name);
    const bool loop = !EqualsNoCase(gParams.Item(1), "noloop");
    if (EqualsNoCase(name, "fade"))
        FadeOutBgm();
    else if (*name)
        PlayBgm(name, loop);
    else
        StopBgm(false);
    return true;
}

// env [name]: an empty name stops the environment sound.
bool CmdEnv()
{
    PlayEnv(gParams.Item(0));
    return true;
}

bool CmdSe()
{
    if (!Skipping()) PlaySe(gParams.Item(0));
    return true;
}

// voice \folder | voice name [ghost]: the path goes to the backlog with the next line; the
// voice plays unless skipping or "ghost".
bool CmdVoice()
{
    const char* word = gParams.Item(0);
    if (word[0] == '\\')
    {
        SetVoiceFolder(word + 1);
        return true;
    }
    if (!*word) return true;
    const char* folder = VoiceFolder();
    if (*folder == '\\') ++folder;
    // Without a subfolder the path is the name alone, not "\name".
    const std::string path = *folder ? std::string(folder) + "\\" + word : std::string(word);
    mLogBox::SetPendingVoice(path.c_str());
    if (!Skipping() && !EqualsNoCase(gParams.Item(1), "ghost")) PlayVoice(path.c_str());
    return true;
}
// flash [colour] [count]: a first word that begins with a digit is the count.
bool CmdFlash()
{
    uint8_t colour[3] = {255, 255, 255};
    int32_t count;
    if (BeginsWithDigit(0))
        count = Number(0);
    else
    {
        LookupColour(gParams.Item(0), colour);
        count = Number(1);
    }
    Flash(count, colour);
    return true;
}

bool CmdShake()
{
    struct sShake
    {
        const char* name;
        int32_t xAmplitude, yAmplitude, xRate, yRate, durationMs;
    };
    static const sShake kShakes[] = {
        {"slow", 10, 10, 39, 37, 1000}, {"big", 40, 40, 71, 83, 1500}, {"small", 5, 5, 71, 83, 1000},
        {"xonly", 20, 0, 71, 0, 1000},  {"yonly", 0, 20, 0, 71, 1000}, {"once", 20, 20, 83, 71, 200},
    };
    sShake chosen = {"", 20, 20, 71, 83, 1000};
    for (const sShake& s : kShakes)
        if (EqualsNoCase(gParams.Item(0), s.name))
        {
            chosen = s;
            break;
        }
    Shake(chosen.xAmplitude, chosen.yAmplitude, chosen.xRate, chosen.yRate, chosen.durationMs);
    return true;
}

// wipe mask [ms] [fade]
bool CmdWipe()
{
    const bool soft = EqualsNoCase(gParams.Item(1), "fade") || EqualsNoCase(gParams.Item(2), "fade");
    Wipe(gParams.Item(0), int32_t(TimeOrDefault(Number(1))), soft);
    return true;
}

bool CmdFilter()
{
    int32_t style = 1;
    if (EqualsNoCase(gParams.Item(0), "night"))
        style = 2;
    else if (EqualsNoCase(gParams.Item(0), "evening"))
        style = 3;
    SetWindowStyle(style);
    TintLayersOnStage();
    return true;
}

// Kept for scripts that still use it; it has no effect.
bool CmdWater()
{
    return true;
}

// files: the load screen. A game loaded there requests the restart that rebuilds the
// scenario.
bool CmdFiles()
{
    if (gSystemHooks.runLoadScreen) gSystemHooks.runLoadScreen();
    ClearInput();
    return true;
}
bool CmdConfig()
{
    if (gSystemHooks.runConfigDialog) gSystemHooks.runConfigDialog();
    ClearInput();
    return true;
}
// A file inside the program's folder, as exec and movie name it; false when the name would reach
// outside it (logged with the command's name).
bool ProgramFolderPath(const char* command, const char* name, std::string& path)
{
    if (BuildExecPath(ProgramFolder().c_str(), name, path)) return true;
    LogMessage("%s: refused %s", command, name);
    return false;
}

// The path names a regular file whose real place, links followed, is inside the folder: a
// link out of the game or a FIFO (which would block whoever opens it) is refused.
bool RegularFileInside(const std::string& folder, const std::string& path)
{
    std::string realFolder, realPath;
    if (!mPlatform::RealPath(folder.c_str(), realFolder) || !mPlatform::RealPath(path.c_str(), realPath))
        return false;
    if (realFolder.back() != '/') realFolder += '/';
    return realPath.compare(0, realFolder.size(), realFolder) == 0 &&
           mPlatform::IsRegularFile(realPath.c_str());
}

void (*gExecObserver)(const char* target) = nullptr;

// movie name: the stage and the screen go black and quiet, the movie plays until it ends or
// Cancel; a file that cannot be played is passed over.
bool CmdMovie()
{
    ClearAllLayers();
    StartCrossfade(0);
    StopBgm(false);
    StopEnv(false);
    StopSe();
    ClearFrame(gScreenCanvas);
    ClearFrame(gStageCanvas);
    ClearFrame(gSnapshotCanvas);
    std::string path;
    if (!ProgramFolderPath("movie", gParams.Item(0), path))
    {
        StopMovie();
        return true;
    }
    // Movie names, like every other game file's, are matched without regard to letter case.
    if (!mPlatform::IsRegularFile(path.c_str()))
    {
        std::string base = ProgramFolder();
        if (base.empty() || base.back() != '/') base += '/';
        std::string found;
        if (path.compare(0, base.size(), base) != 0 ||
            !FindIgnoringCase(base, path.substr(base.size()), found))
        {
            LogMessage("movie: %s not found", gParams.Item(0));
            StopMovie();
            return true;
        }
        path = found;
    }
    // A FIFO would block the movie library's open for good, a link out of the game would
    // show another folder's file.
    if (!RegularFileInside(ProgramFolder(), path))
    {
        LogMessage("movie: refused %s: not a regular file inside the game's folder", gParams.Item(0));
        StopMovie();
        return true;
    }
    if (!StartMovie(path.c_str()))
    {
        LogMessage("movie: %s could not be played", gParams.Item(0));
        StopMovie();
        return true;
    }
    ClearInput();
    // Polled often enough to present every picture at its time.
    while (MovieIsPlaying() && PumpMessages(AccelScreen, false))
    {
        if (gInput.action == ActionCancel) break;
        RestFor(MovieWaitMs());
    }
    StopMovie();
    ClearInput();
    return true;
}
// exec name: hands an http(s) address, or a plain document inside the game's folder, to the
// desktop's opener once the player has agreed. Anything else is refused with a log entry;
// the outcome never fails the line, and No goes on with the next one.
bool CmdExec()
{
    const char* name = gParams.Item(0);
    const std::string folder = ProgramFolder();
    sExecTarget target;
    const eExecRefusal refusal = JudgeExecTarget(folder.c_str(), name, target);
    if (refusal != eExecRefusal::None)
    {
        LogMessage("exec: refused %s: %s", name, ExecRefusalText(refusal));
        return true;
    }
    if (!target.address && !RegularFileInside(folder, target.target))
    {
        LogMessage("exec: refused %s: no regular file of that name inside the game's folder", name);
        return true;
    }
    // What the player is shown and the transcript names: the address, or the document's path
    // inside the game's folder.
    std::string shown = target.target;
    if (!target.address) shown = shown.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
    if (gExecObserver)
    {
        gExecObserver(shown.c_str());
        return true;
    }
    // ゲームが次を開こうとしています。開きますか？
    const std::string question =
        "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x81\x8C\xE6\xAC\xA1\xE3\x82\x92"
        "\xE9\x96\x8B\xE3\x81\x93\xE3\x81\x86\xE3\x81\xA8\xE3\x81\x97\xE3\x81\xA6"
        "\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\n\n" +
        EscapeControlBytes(shown) +
        "\n\n\xE9\x96\x8B\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F";
    bool yes = false;
    if (!AskYesNo(question.c_str(), "Kestrune", yes))
    {
        LogMessage("exec: %s not opened: the question could not be shown", name);
        ClearInput();
        return true;
    }
    ClearInput();
    if (yes) mPlatform::ShellOpen(target.target.c_str());
    return true;
}
// The quiz: face name, background number, norm. Its outcome goes to the variable "QUIZ".
bool CmdCustom()
{
    SetVariable("QUIZ", gQuiz.Play(gParams.Item(0), Number(1), Number(2)));
    return true;
}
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
        if (EqualsNoCase(word, m.name))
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
    {"wait", CmdWait},     {"reset", CmdReset},     {"chapter", CmdChapter}, {"img", CmdImg},
    {"fade", CmdFade},     {"fadeout", CmdFadeout}, {"bgm", CmdBgm},         {"env", CmdEnv},
    {"se", CmdSe},         {"voice", CmdVoice},     {"flash", CmdFlash},     {"shake", CmdShake},
    {"wipe", CmdWipe},     {"filter", CmdFilter},   {"water", CmdWater},     {"files", CmdFiles},
    {"config", CmdConfig}, {"movie", CmdMovie},     {"exec", CmdExec},       {"custom", CmdCustom},
    {"mode", CmdMode},
};
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == 21, "the command table has 21 commands");

} // namespace

bool DispatchCommand(const char* name, const char* arguments)
{
    gParams.Parse(arguments);
    for (const sCommand& command : kCommands)
        if (strcmp(command.name, name) == 0) return command.handler();
    return false;
}

void SetExecObserver(void (*observer)(const char* target))
{
    gExecObserver = observer;
}
