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
// Reads up to length bytes of a save-folder file, unscrambled. False when it does not exist.
bool ReadSaveFolderFile(const char* name, void* buffer, uint32_t length);

// The slot files' own layout scrambles its parts separately: these move bytes as they are.
// Write replaces the file through a temporary file (creating the folder when missing) and
// reports any failure; Read answers false when the file cannot be opened or read, and gives
// the count of bytes read in *got.
bool WriteSaveFolderBytes(const char* name, const void* data, uint32_t length);
bool ReadSaveFolderBytes(const char* name, void* buffer, uint32_t length, uint32_t* got);
