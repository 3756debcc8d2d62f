// Whether the program's standard streams are a terminal, where a maker reads them.
#pragma once

namespace mPlatform
{
// True when standard error is a terminal (not a file, a pipe or nothing).
bool StandardErrorIsTerminal();
} // namespace mPlatform
