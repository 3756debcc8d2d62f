// The slot header table: the first 308 bytes of each of the 51 slot files, kept in memory.
//
// The save and load screens build their slot texts from this table alone; it is filled at
// start-up by InitSaveSlots and receives the new header of every save.
#pragma once

#include <cstdint>

// Slots 0 (the quick-save slot) to 50, files "savedata.000" to "savedata.050".
constexpr int kSlotCount = 51;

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
static_assert(sizeof(sSlotHeader) == 308, "a slot header is 308 bytes");

// Plain (unscrambled) headers, all zero until InitSaveSlots runs.
extern sSlotHeader gSlotHeaders[kSlotCount];

// Start-up: fixes the save folder (LocateSaveFolder), then reads every slot's header.
void InitSaveSlots();
// Reads every slot's header from the current save folder; a missing file leaves that
// header all zero. Used by InitSaveSlots, and by tests after SetSaveFolder.
void ReadSlotHeaders();
