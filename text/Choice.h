// Choices: the item list of a SELECT block and the wait for the reader's pick.
//
// Placeholder until the choice screen is built: items are kept with their numbers, display
// conditions are applied, and the pick comes from a queue that tests fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts a choice; a first word names a map (not supported yet: false, standard list).
bool BeginChoice(const char* arguments);
// One item: its number (counting from 1) and its text (word 0 of the item line). The caller
// evaluates the item's display condition; an item that is not shown is left out but keeps
// its number.
bool AddChoiceItem(int32_t itemNumber, const char* text, bool shown);
// The chosen item number; 0 when the wait ended without a pick.
int32_t WaitChoice();
// Drops a choice that was begun but never waited for (a SELECT cut short by the file end).
void CancelChoice();

struct sChoiceItem
{
    int32_t number;
    std::string text;
};

// Test hooks: the items shown by the last choice, and the picks the next waits return.
const std::vector<sChoiceItem>& ShownChoiceItems();
void QueueChoicePick(int32_t itemNumber);
void ResetChoices();
