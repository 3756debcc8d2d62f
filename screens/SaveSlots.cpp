// The slot header table and its start-up fill.
#include "screens/SaveSlots.h"

#include "res/SaveFolder.h"

#include <cstdio>
#include <cstring>

sSlotHeader gSlotHeaders[kSlotCount] = {};

void InitSaveSlots()
{
    LocateSaveFolder();
    ReadSlotHeaders();
}

void ReadSlotHeaders()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        char name[32];
        std::snprintf(name, sizeof name, "savedata.%03d", slot);
        // Zero first: a missing or short file leaves the rest of the header empty.
        std::memset(&gSlotHeaders[slot], 0, sizeof gSlotHeaders[slot]);
        sSlotHeader& header = gSlotHeaders[slot];
        ReadSaveFolderFile(name, &header, sizeof header);
        // A damaged file cannot make a text run past its field.
        header.date[sizeof header.date - 1] = 0;
        header.title[sizeof header.title - 1] = 0;
        header.subtitle[sizeof header.subtitle - 1] = 0;
    }
}
