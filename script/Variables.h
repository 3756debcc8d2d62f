// The variable tables L (local), G (global) and F (file flags), their names from
// "flags.txt" and the two flag files of the save folder.
#pragma once

#include <cstdint>
#include <string>

class cScript;

constexpr int kVariableSlots = 1000;
// Bytes of one table's values as stored: 1000 little-endian i32 in slot order.
constexpr uint32_t kVariableBlockBytes = kVariableSlots * 4;

struct sVariableTable
{
    // Empty name: the slot is not defined and never matches a lookup.
    std::string names[kVariableSlots];
    int32_t values[kVariableSlots] = {};
};

struct sVariables
{
    sVariableTable locals;    // L: in memory and in saved games
    sVariableTable globals;   // G: "flagdata.000"
    sVariableTable fileFlags; // F: "flagdata.001"
};

extern sVariables gVariables;

// Reads the names from the definition file at the top of the game data, then the G and F
// values from their flag files. False when the definition file cannot be read.
bool LoadVariableDefinitions(const char* fileName);

// The value of a name (lowest slot first, L before G before F); 0 and a log entry when
// no table defines it.
int32_t GetVariable(const char* name);
// Writes an L or G variable (a G write rewrites "flagdata.000"); logs an unknown name.
void SetVariable(const char* name, int32_t value);
// The assignment line: text after the "?" is "name = expression". False for a line
// without "=" or with an over-long name.
bool ExecuteAssignment(cScript& context, const char* text);
// Sets the F flag named like the file to 1 and rewrites "flagdata.001".
void MarkFileSeen(const char* fileName);

// All L values become 0.
void ResetLocals();
void SaveLocalVariables(uint8_t* dest);      // kVariableBlockBytes bytes
void LoadLocalVariables(const uint8_t* src); // kVariableBlockBytes bytes

// Forgets every name and value (start-up state; tests).
void ResetVariables();
