// The 51 save slots: the slot files, the slot header table the screens list them from, and
// saving and loading a game.
//
// A slot file is a 308-byte header and a 42,080-byte body, each scrambled as a block of its
// own. The body holds five blocks, each filled and applied by the state's owner: the script
// state, the sound names, the stage, the local variables and the backlog.
#pragma once

#include <cstddef>
#include <cstdint>

// Slots 0 (the quick-save slot) to 50, files "savedata.000" to "savedata.050".
constexpr int kSlotCount = 51;

constexpr size_t kSlotHeaderBytes = 308;
constexpr size_t kSlotBodyBytes = 42080;
constexpr size_t kSlotFileBytes = kSlotHeaderBytes + kSlotBodyBytes;

// Where each block lies in the body.
constexpr size_t kBodyScript = 0;
constexpr size_t kBodySound = 4556;
constexpr size_t kBodyStage = 5340;
constexpr size_t kBodyVariables = 8076;
constexpr size_t kBodyBacklog = 12076;
static_assert(kBodyBacklog + 30004 == kSlotBodyBytes, "the five blocks fill the body");

#pragma pack(push, 1)
// One slot header as stored at the start of a slot file (before scrambling). The texts are
// Shift-JIS, NUL-terminated inside their field. An empty date marks an empty slot.
struct sSlotHeader
{
    uint64_t saveTime;  // local time of the save, 100 ns intervals since 1601-01-01 00:00
    char date[100];     // "%04d/%02d/%02d %02d:%02d"
    char title[100];    // chapter title
    char subtitle[100]; // chapter subtitle
};
#pragma pack(pop)
static_assert(sizeof(sSlotHeader) == kSlotHeaderBytes, "a slot header is 308 bytes");

// Plain (unscrambled) headers, all zero until InitSaveSlots runs.
extern sSlotHeader gSlotHeaders[kSlotCount];

// Start-up: fixes the save folder (LocateSaveFolder), then reads every slot's header.
void InitSaveSlots();
// Reads every slot's header from the current save folder; a missing file leaves that
// header all zero. Used by InitSaveSlots, and by tests after SetSaveFolder.
void ReadSlotHeaders();

// Saves the running game into a slot (0..50). The new file replaces the old one only once it
// is wholly written; a failure is logged and keeps both the old file and its header.
bool SaveToSlot(int32_t slot);
// Restores the game from a slot (0..50): the interpreter restarts at the page that was
// showing. A slot that cannot be used is logged and changes nothing.
bool LoadFromSlot(int32_t slot);
// Slot 0, without a screen (the quick-save action).
bool QuickSave();

// The five blocks of the running game into a body of kSlotBodyBytes, as a save fills them, and
// a body applied as a load applies it (page rollback keeps its pages this way).
void CaptureGameBody(uint8_t* body);
void ApplyGameBody(const uint8_t* body);

// The file name of a slot, "savedata.%03d".
void SlotFileName(int32_t slot, char (&name)[16]);
// Builds the 42,388 bytes a save would write, unscrambled (tests, benchmarks).
void BuildSlotImage(uint8_t* image);
// Bounds every value of a body read from a file before its owners apply it: texts end inside
// their fields, window mode and style, layer positions and tint within what they handle.
void SanitizeSlotBody(uint8_t* body);

// The sound channels as the screens use them: the sound block of a save and the backlog's
// voice replay. They are the channels' own operations unless a test puts others in; an
// empty hook leaves the block zero, restores nothing or replays nothing.
struct sScreenSoundHooks
{
    void (*save)(uint8_t* block) = nullptr;
    void (*restore)(const uint8_t* block) = nullptr;
    bool (*playVoice)(const char* path) = nullptr;
};
// SaveSoundBlock, RestoreSoundBlock, PlayVoice.
extern const sScreenSoundHooks kChannelSoundHooks;
extern sScreenSoundHooks gScreenSoundHooks;

// Where a save takes its time from (tests pin it); null goes back to the system clock.
struct sSlotTime
{
    int32_t year, month, day, hour, minute;
    uint64_t intervals;
};
void SetSlotClock(bool (*clock)(sSlotTime& out));

// The header table emptied, the sound hooks back to the channels and the clock to the system (tests).
void ResetSaveSlots();
