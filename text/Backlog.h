// The backlog of recent text lines with their voices.
//
// Placeholder until the backlog is built: the entry points the interpreter and the message
// window call, doing nothing yet.
#pragma once

namespace mLogBox
{

// A new page of text begins; a restored game brings the backlog back to this mark.
void MarkPageStart();
// Adds a shown line (name may be empty).
void AddLine(const char* name, const char* text);
// The voice the next added line carries.
void SetPendingVoice(const char* path);
// Empties the backlog (start-up).
void Clear();

} // namespace mLogBox
