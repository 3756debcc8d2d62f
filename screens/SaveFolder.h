// The save folder beside the program and the scrambled whole-file store in it.
#pragma once

#include <cstdint>

// Fixes the save folder: the folder "save" beside the running program, or "./save/".
void LocateSaveFolder();
// Points the save folder somewhere else (tests). The path ends in '/'.
void SetSaveFolder(const char* path);
// The save folder path, always ending in '/'.
const char* SaveFolder();

// Scrambles (and, applied again, unscrambles) length bytes in place; index 0 at data[0].
void ScrambleBlock(void* data, uint32_t length);

// Writes a whole file of the save folder, scrambled; the caller's data is unchanged after.
bool WriteSaveFolderFile(const char* name, void* data, uint32_t length);
// Reads up to length bytes of a save-folder file, unscrambled. False when it does not exist.
bool ReadSaveFolderFile(const char* name, void* buffer, uint32_t length);
