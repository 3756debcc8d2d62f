// Page rollback: the reader steps back to the start of an earlier page, up to 50 pages, and
// forward again until a new choice is made. Each page start keeps the five blocks of a save
// in memory; stepping restores one exactly as a load does (the page is typed again, with the
// music, layers and local variables it had). Global and file flags are the game's memory
// across plays and are not stepped back. Keys: R back, F forward, while text is read; and a
// wheel turn down at the backlog's newest lines.
#pragma once

#include <cstdint>

namespace mRollback
{

constexpr int32_t kPagesBack = 50;

// Puts the rollback's entry points into the system hook table.
void Install();
// A page begins: its state is kept (the oldest goes past 50 pages back).
void NotePageStart();
// A choice was taken: the pages stepped back from are forgotten.
void ForgetForward();
// Restores the page before the current one, or the next one stepped back from; false when
// there is none. The interpreter then restarts at that page, as after a load.
bool StepBack();
bool StepForward();
// Restores the page being read again, from its start (a maker's live reload); false when no
// page has begun yet.
bool ReplayPage();
bool CanStepBack();
// Pages that can be stepped back to and forward to.
int32_t PagesBack();
int32_t PagesForward();
// Forgets every page (a new game; the engine reset of the tests).
void Clear();

} // namespace mRollback
