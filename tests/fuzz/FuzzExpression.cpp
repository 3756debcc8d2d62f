// Expressions: any text evaluated against defined L, G and F variables.
#include "FuzzSupport.h"

#include "script/Expression.h"
#include "script/Variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool defined = false;
    if (!defined)
    {
        mFuzz::FreshGame();
        mFuzz::PutData("flags.txt", "L0=a\r\nL1=b\r\nG0=c\r\nF0=start.txt\r\n");
        LoadVariableDefinitions("flags.txt");
        defined = true;
    }
    SetLogPath("/fuzz/debug.txt"); // each run's log entries start a new log in memory
    mPlatform::ClearMemoryFiles();
    EvaluateExpression(mFuzz::Text(data, size).c_str());
    return 0;
}
