// The open beneath a folder descriptor that every confined open goes through (platform only).
#pragma once

#include "platform/Files.h"

namespace mPlatform
{
// Opens relative below the folder with the flags given (O_CLOEXEC is added), resolving links
// only as far as they stay below it. Returns the descriptor, or -1 with why set.
int OpenBeneath(const char* folder, const char* relative, int flags, eBeneath& why);
// Tests: take the way of a kernel without openat2 (an open, then a check of where it went).
void UseOpenBeneathFallback(bool on);
} // namespace mPlatform
