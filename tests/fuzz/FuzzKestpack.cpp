// kestpack: any bytes as an archive, listed and extracted by the tool itself (its main,
// compiled into this harness), the output going to the in-memory files.
#include "FuzzSupport.h"

int KestpackMain(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame(false);
    mPlatform::PutMemoryFile("/fuzz/in.dat", mFuzz::Bytes(data, size));
    char tool[] = "kestpack", list[] = "list", extract[] = "extract", in[] = "/fuzz/in.dat",
         out[] = "/fuzz/out";
    char* listArgs[] = {tool, list, in, nullptr};
    KestpackMain(3, listArgs);
    char* extractArgs[] = {tool, extract, in, out, nullptr};
    KestpackMain(4, extractArgs);
    return 0;
}
