// Variable definitions and flag files: the input is cut into "flags.txt", "flagdata.000"
// and "flagdata.001" at its first two 0xFF bytes; then every defined name is read and
// written, and a file is marked seen.
#include "FuzzSupport.h"

#include "script/Variables.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGame();
    const std::string all = mFuzz::Bytes(data, size);
    const size_t cut1 = all.find('\xFF');
    const size_t cut2 = cut1 == std::string::npos ? cut1 : all.find('\xFF', cut1 + 1);
    mFuzz::PutData("flags.txt", all.substr(0, cut1));
    if (cut1 != std::string::npos) mFuzz::PutSave("flagdata.000", all.substr(cut1 + 1, cut2 - cut1 - 1));
    if (cut2 != std::string::npos) mFuzz::PutSave("flagdata.001", all.substr(cut2 + 1));
    if (!LoadVariableDefinitions("flags.txt")) return 0;
    for (int i = 0; i < kVariableSlots; ++i)
    {
        for (const sVariableTable* table : {&gVariables.locals, &gVariables.globals, &gVariables.fileFlags})
        {
            if (table->names[i].empty()) continue;
            const std::string name = table->names[i];
            SetVariable(name.c_str(), GetVariable(name.c_str()) + 1);
            MarkFileSeen(name.c_str());
        }
    }
    return 0;
}
