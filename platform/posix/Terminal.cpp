/*
 * Asks the system whether standard error reaches a terminal.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace mPlatform
{
bool StandardErrorIsTerminal()
{
    // isatty also returns 0 on errors, so a closed descriptor gives false.
    return ::isatty(STDERR_FILENO) == 1;
}
} // namespace mPlatform
