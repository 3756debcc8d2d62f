// The open beneath a folder descriptor that every confined open goes through (platform only).
#pragma once

#include "platform/Files.h"

namespace mPlatform
{
// Opens relative below the folder (a descriptor of it, or AT_FDCWD with a folder path) with
// the flags given (O_CLOEXEC is added), resolving links only as far as they stay below it.
// Returns the descriptor, or -1 with why set.
int OpenBeneath(const char* folder, const char* relative, int flags, eBeneath& why);
} // namespace mPlatform
