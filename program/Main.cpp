// The program's entry point: installs the desktop platform and runs the program.
#include "program/App.h"
#include "platform/Backend.h"

int main(int argc, char** argv)
{
    mPlatform::cBackend* desktop = mPlatform::CreateDesktopBackend();
    mPlatform::SetBackend(desktop);
    int code = RunProgram(argc, argv);
    mPlatform::SetBackend(nullptr);
    delete desktop;
    return code;
}
