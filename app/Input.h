// Input state: every input source reduced to one pending action code.
#pragma once

#include <cstdint>

struct cInputState
{
    // Set once the platform's quit message has been seen; never cleared.
    bool quit = false;
    // The pending action code (0 = none).
    int32_t action = 0;
};

extern cInputState gInput;

// Takes the pending platform events. False once the quit message has been seen.
bool PumpMessages(bool idle);

// Forgets the pending action.
void ClearInput();
