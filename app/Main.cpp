// The program's entry point: installs the desktop platform and runs the program.
#include "app/App.h"
#include "platform/Platform.h"

int main()
{
    mPlatform::cBackend* desktop = mPlatform::CreateDesktopBackend();
    mPlatform::SetBackend(desktop);
    int code = RunProgram();
    mPlatform::SetBackend(nullptr);
    delete desktop;
    return code;
}
