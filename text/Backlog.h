// The backlog: a ring of the last 60 lines the message window showed, each with its speaker's
// name and the voice announced for it, and the mark of where the current page began.
//
// The ring is saved with every game as the backlog block; a load puts the write position back
// at the page start, so the page shown again overwrites its own earlier entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mLogBox
{

constexpr int32_t kLogEntries = 60;
// One record of the backlog block: "text\tname\tvoice" and its terminator.
constexpr size_t kRecordBytes = 500;
// The backlog block of a saved game: the page-start position and 60 records.
constexpr size_t kBlockBytes = 4 + kLogEntries * kRecordBytes;
static_assert(kBlockBytes == 30004, "the backlog block is 30,004 bytes");

// One line of the backlog.
class cLogNode
{
  public:
    std::string name;  // speaker; empty for narration
    std::string text;  // the line without its markup bytes
    std::string voice; // path below the "voice" folder; empty when the line had none
};

// Empties all 60 entries; the write position and the page start go to 0.
void Clear();
// The voice the next added line carries (the "voice" command); null is ignored.
void SetPendingVoice(const char* path);
// After a restore: the voice kept with the restored page's first line becomes the pending
// voice, to be played again with that line unless the page runs its own "voice" command.
void ReplayPageVoice();
// The voice to play again with the line being shown, once (false: none).
bool TakeReplayVoice(std::string& path);
// Adds a shown line; does nothing when either part is null.
void AddLine(const char* name, const char* text);
// A new page of text begins here.
void MarkPageStart();
// Copies the entry at a distance 0 to 59 back from the write position (1 is the newest, 0
// the entry the next line fills); any other distance leaves out unchanged and answers false.
bool Get(int32_t distance, cLogNode& out);
// The saved form, into a block of kBlockBytes.
void Store(uint8_t* block);
// Rebuilds the ring from a saved block (read within its bounds).
void Restore(const uint8_t* block);

// The positions and the pending voice, as they stand (screens and tests).
int32_t WritePosition();
int32_t PageStart();
const std::string& PendingVoice();
// Clear, and the pending voice emptied too (tests).
void Reset();

} // namespace mLogBox
