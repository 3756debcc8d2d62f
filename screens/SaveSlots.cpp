// The slot header table, the slot files and saving and loading a game.
#include "screens/SaveSlots.h"

#include "app/Dialogs.h"
#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "res/Bytes.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "res/File.h"
#include "screens/Rollback.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "sound/Sound.h"
#include "stage/Stage.h"
#include "text/Backlog.h"
#include "text/MsgWindow.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

sSlotHeader gSlotHeaders[kSlotCount] = {};
const sScreenSoundHooks kChannelSoundHooks = {SaveSoundBlock, RestoreSoundBlock, PlayVoice};
sScreenSoundHooks gScreenSoundHooks = kChannelSoundHooks;

namespace
{

static_assert(kSoundBlockBytes == kBodyStage - kBodySound, "sound block size");
static_assert(sizeof(sScriptState) == kBodySound - kBodyScript, "script block size");
static_assert(kStageBlockBytes == kBodyVariables - kBodyStage, "stage block size");
static_assert(kVariableBlockBytes == kBodyBacklog - kBodyVariables, "variable block size");
static_assert(mLogBox::kBlockBytes == kSlotBodyBytes - kBodyBacklog, "backlog block size");

// Layer positions beyond this lie far outside the frame; keeping them within it leaves room
// for the offsets that animation and shaking add without leaving 32 bits.
constexpr int32_t kMaxLayerOffset = 1 << 20;

bool (*gSlotClock)(sSlotTime&) = nullptr;

bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < kSlotCount;
}

bool SystemClock(sSlotTime& out)
{
    mPlatform::sLocalTime now;
    if (!mPlatform::GetLocalTime(now)) return false;
    out = {now.year, now.month, now.day, now.hour, now.minute, now.intervals};
    return true;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

void ClampField(uint8_t* block, size_t offset, int32_t low, int32_t high)
{
    const int32_t value = static_cast<int32_t>(ReadLE32(block + offset));
    WriteLE32(block + offset, static_cast<uint32_t>(Clamp(value, low, high)));
}

void Terminate(uint8_t* field, size_t bytes)
{
    field[bytes - 1] = 0;
}

// The slot "savedata.%03d" and a log entry naming it.
void LogSlot(const char* what, int32_t slot)
{
    char name[16];
    SlotFileName(slot, name);
    LogMessage("%s: %s", what, name);
}

void FillHeader(sSlotHeader& header, const uint8_t* body)
{
    std::memset(&header, 0, sizeof header);
    sSlotTime now{};
    bool (*clock)(sSlotTime&) = gSlotClock ? gSlotClock : SystemClock;
    if (clock(now))
    {
        header.saveTime = now.intervals;
        std::snprintf(header.date, sizeof header.date, "%04d/%02d/%02d %02d:%02d", now.year, now.month,
                      now.day, now.hour, now.minute);
    }
    else
        // A save whose time cannot be had still needs a date, or it would be listed as empty.
        CopyBounded(header.date, sizeof header.date, "----/--/-- --:--");
    const auto& script = *reinterpret_cast<const sScriptState*>(body + kBodyScript);
    CopyBounded(header.title, sizeof header.title, script.chapterTitle);
    CopyBounded(header.subtitle, sizeof header.subtitle, script.chapterSubtitle);
}

void FillBody(uint8_t* body)
{
    std::memset(body, 0, kSlotBodyBytes);
    sScriptState script{};
    SaveScriptState(script);
    std::memcpy(body + kBodyScript, &script, sizeof script);
    if (gScreenSoundHooks.save) gScreenSoundHooks.save(body + kBodySound);
    SaveStage(body + kBodyStage);
    SaveLocalVariables(body + kBodyVariables);
    mLogBox::Store(body + kBodyBacklog);
}

void ApplyBody(const uint8_t* body)
{
    sScriptState script;
    std::memcpy(&script, body + kBodyScript, sizeof script);
    LoadScriptState(script);
    if (gScreenSoundHooks.restore) gScreenSoundHooks.restore(body + kBodySound);
    RestoreStage(body + kBodyStage);
    // The message window follows the restored style (its pictures, its text colour).
    SetWindowStyle(StageWindowStyle());
    LoadLocalVariables(body + kBodyVariables);
    mLogBox::Restore(body + kBodyBacklog);
    mLogBox::ReplayPageVoice();
}

// A slot whose outermost script cannot be opened would end the game at once: such a slot is
// refused before anything changes. A name that leaves the script folder is refused by the
// file layer like a missing one.
bool RootScriptOpens(const uint8_t* body)
{
    const auto& script = *reinterpret_cast<const sScriptState*>(body + kBodyScript);
    const char* name = script.contexts[0].name;
    if (!name[0]) return true; // a fresh start
    cFile probe;
    return probe.Open("script", name);
}

} // namespace

void SlotFileName(int32_t slot, char (&name)[16])
{
    std::snprintf(name, sizeof name, "savedata.%03d", static_cast<int>(slot));
}

void InitSaveSlots()
{
    LocateSaveFolder();
    ReadSlotHeaders();
}

void ReadSlotHeaders()
{
    // A save killed while writing leaves its temporary file "savedata.NNN.tmpXXXXXX" beside
    // the slot; the slot itself is whole (the old file or the new one), so the leftover goes,
    // with those of the folder's other files, in the one listing of the folder start-up takes.
    RemoveStaleTemporaries();
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        char name[16];
        SlotFileName(slot, name);
        // Zero first: a missing or short file leaves the rest of the header empty.
        sSlotHeader& header = gSlotHeaders[slot];
        std::memset(&header, 0, sizeof header);
        ReadSaveFolderFile(name, &header, sizeof header);
        // A damaged file cannot make a text run past its field.
        header.date[sizeof header.date - 1] = 0;
        header.title[sizeof header.title - 1] = 0;
        header.subtitle[sizeof header.subtitle - 1] = 0;
    }
}

void BuildSlotImage(uint8_t* image)
{
    uint8_t* body = image + kSlotHeaderBytes;
    FillBody(body);
    sSlotHeader header;
    FillHeader(header, body);
    std::memcpy(image, &header, sizeof header);
}

bool SaveToSlot(int32_t slot)
{
    if (!IsSlot(slot)) return false;
    std::vector<uint8_t> image(kSlotFileBytes);
    BuildSlotImage(image.data());

    // The header and the body are scrambled as two blocks, each from index 0.
    sSlotHeader header;
    std::memcpy(&header, image.data(), sizeof header);
    ScrambleBlock(image.data(), kSlotHeaderBytes);
    ScrambleBlock(image.data() + kSlotHeaderBytes, kSlotBodyBytes);

    char name[16];
    SlotFileName(slot, name);
    if (!WriteSaveFolderBytes(name, image.data(), kSlotFileBytes))
    {
        // The old file is still in place, so its header stays listed.
        LogMessage("save failed: %s%s", SaveFolder(), name);
        // A save is the reader's own request: its failure (a full disk, a folder that cannot
        // be written) is told, not only logged.
        // "The game could not be saved: <file>" (UTF-8, the message box's own text).
        const std::string text = std::string("セーブできませんでした: ") + SaveFolder() + name;
        ShowErrorMessage("Kestrune", text.c_str());
        return false;
    }
    gSlotHeaders[slot] = header;
    return true;
}

void SanitizeSlotBody(uint8_t* body)
{
    uint8_t* script = body + kBodyScript;
    auto& state = *reinterpret_cast<sScriptState*>(script);
    Terminate(reinterpret_cast<uint8_t*>(state.chapterTitle), sizeof state.chapterTitle);
    Terminate(reinterpret_cast<uint8_t*>(state.chapterSubtitle), sizeof state.chapterSubtitle);
    if (state.windowMode > kWindowSystem) state.windowMode = kWindowAdv;
    for (sScriptContextEntry& entry : state.contexts)
    {
        Terminate(reinterpret_cast<uint8_t*>(entry.name), sizeof entry.name);
        entry.selectPending = entry.selectPending ? 1 : 0;
    }

    uint8_t* sound = body + kBodySound;
    for (size_t i = 0; i < 3; ++i)
        Terminate(sound + i * kSoundBlockNameBytes, kSoundBlockNameBytes);
    sound[kSoundBlockLoop] = sound[kSoundBlockLoop] ? 1 : 0;

    uint8_t* stage = body + kBodyStage;
    for (size_t i = 0; i < size_t(kLayerCount); ++i)
    {
        Terminate(stage + i * mAnime::kNameBytes, mAnime::kNameBytes);
        ClampField(stage, kStageBlockX + i * 4, -kMaxLayerOffset, kMaxLayerOffset);
        ClampField(stage, kStageBlockY + i * 4, -kMaxLayerOffset, kMaxLayerOffset);
    }
    for (size_t c = 0; c < 3; ++c)
        ClampField(stage, kStageBlockTint + c * 4, -255, 255);
    const int32_t style = static_cast<int32_t>(ReadLE32(stage + kStageBlockStyle));
    if (style < 1 || style > 3) WriteLE32(stage + kStageBlockStyle, 1);
}

bool LoadFromSlot(int32_t slot)
{
    if (!IsSlot(slot)) return false;
    char name[16];
    SlotFileName(slot, name);

    // Bytes a short file does not supply stay zero.
    std::vector<uint8_t> image(kSlotFileBytes, 0);
    uint32_t got = 0;
    if (!ReadSaveFolderBytes(name, image.data(), kSlotFileBytes, &got))
    {
        LogSlot("load failed, no readable file", slot);
        return false;
    }
    uint8_t* body = image.data() + kSlotHeaderBytes;
    ScrambleBlock(image.data(), got < kSlotHeaderBytes ? got : kSlotHeaderBytes);
    if (got > kSlotHeaderBytes) ScrambleBlock(body, got - kSlotHeaderBytes);

    SanitizeSlotBody(body);
    if (!RootScriptOpens(body))
    {
        LogSlot("load refused, its script cannot be opened", slot);
        return false;
    }
    ApplyBody(body);
    // The loaded game has no pages before its own: stepping back must not reach the game
    // played before the load.
    mRollback::Clear();
    return true;
}

bool QuickSave()
{
    return SaveToSlot(0);
}

void CaptureGameBody(uint8_t* body)
{
    FillBody(body);
}

void ApplyGameBody(const uint8_t* body)
{
    ApplyBody(body);
}

void SetSlotClock(bool (*clock)(sSlotTime& out))
{
    gSlotClock = clock;
}

void ResetSaveSlots()
{
    std::memset(gSlotHeaders, 0, sizeof gSlotHeaders);
    gScreenSoundHooks = kChannelSoundHooks;
    gSlotClock = nullptr;
}
