// Scripts: any bytes as "start.txt" (and as "sub.txt", for CALL and LOAD to reach), run by
// the main loop until it ends, or until the window is closed 60 virtual milliseconds later.
// The text window is not brought up, so text lines are recorded rather than typed.
#include "FuzzSupport.h"

#include "program/App.h"
#include "app/Input.h"
#include "script/Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame();
    const std::string script = mFuzz::Bytes(data, size);
    mFuzz::PutData("flags.txt", "L0=a\r\nL1=b\r\nG0=c\r\nG1=d\r\nF0=start.txt\r\nF1=sub.txt\r\n");
    mFuzz::PutData("script/start.txt", script);
    mFuzz::PutData("script/sub.txt", script);
    LoadVariableDefinitions("flags.txt");

    // Frames of a tenth of a second, the window closed 60 virtual milliseconds on.
    mFuzz::BoundRun(100, 50, 60);
    RunMainLoop();
    return 0;
}
