// The save folder beside the program and the scrambled whole-file store in it.
#pragma once

#include <cstdint>

// Fixes the save folder: the folder "save" beside the running program, or "./save/".
void LocateSaveFolder();
// Points the save folder somewhere else (a game given by its folder, a read-only game's
// per-user folder, tests); a '/' is added when missing. The choice survives
// LocateSaveFolder (so the start-up order keeps it) until SetSaveFolder(nullptr) or ""
// goes back to the folder beside the program.
void SetSaveFolder(const char* path);
// The save folder path, always ending in '/'.
const char* SaveFolder();

// Scrambles (and, applied again, unscrambles) length bytes in place; index 0 at data[0].
void ScrambleBlock(void* data, uint32_t length);

// Writes a whole file of the save folder, scrambled, creating the folder when missing; the
// caller's data is unchanged after. The file is replaced through a temporary file, so a
// failed write keeps the previous content and returns false. Save slots and the configuration
// are flushed to the disk before the rename (the reader's explicit save survives a power cut);
// files rewritten at every step of a game, like the flag files, ask for eSaveFlush::No.
enum class eSaveFlush
{
    Yes,
    No,
};
bool WriteSaveFolderFile(const char* name, void* data, uint32_t length, eSaveFlush flush = eSaveFlush::Yes);
// Files rewritten at every step of a game (the flag files) are written paced: at once when
// their last write is kPacedWriteGapMs old or more, otherwise the newest content is kept
// and written by FlushPacedWrites once the gap has passed, so a scenario that assigns in a
// loop rewrites a file about 60 times a second rather than thousands. Whatever reads,
// replaces or lists the file, or moves the folder, meets the newest content first.
// True when the content was written or is kept to be written. gapMs: the least time between
// two writes of the file ("readdata.000", a convenience rewritten at every page end, waits a
// second).
constexpr uint32_t kPacedWriteGapMs = 16;
bool WritePacedSaveFolderFile(const char* name, const void* data, uint32_t length,
                              uint32_t gapMs = kPacedWriteGapMs);
// Writes what waits (all: everything, as at shutdown; else what is due); false when a write
// failed.
bool FlushPacedWrites(bool all);
// Forgets paced files and what waits (engine reset of the tests).
void DropPacedWrites();
// Reads up to length bytes of a save-folder file, unscrambled. False when it does not exist
// or cannot be read.
bool ReadSaveFolderFile(const char* name, void* buffer, uint32_t length);
// Something of that name is in the save folder, whether it can be read or not.
bool SaveFolderFileExists(const char* name);
// The size in bytes of a save-folder file; false when there is none.
bool SaveFolderFileSize(const char* name, uint64_t& size);
// Removes what an interrupted write of ours left behind: the temporary files of the store
// ("savedata.000.tmpXXXXXX" and the like, next to the names the program writes).
void RemoveStaleTemporaries();

// The slot files' own layout scrambles its parts separately: these move bytes as they are.
// Write replaces the file through a temporary file (creating the folder when missing) and
// reports any failure; Read answers false when the file cannot be opened or read, and gives
// the count of bytes read in *got.
bool WriteSaveFolderBytes(const char* name, const void* data, uint32_t length);
bool ReadSaveFolderBytes(const char* name, void* buffer, uint32_t length, uint32_t* got);
