#include "text/Backlog.h"

namespace mLogBox
{

void MarkPageStart() {}
void AddLine(const char* name, const char* text) {}
void SetPendingVoice(const char* path) {}
void Clear() {}

} // namespace mLogBox
