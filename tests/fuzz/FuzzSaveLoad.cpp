// A whole save slot through the load the save screen uses: any bytes as the plain slot file
// (header, then the body of five blocks), scrambled as a save writes it, read back by the slot
// table and loaded into slot 1; a load that is taken runs the restored scenario for a few
// frames.
#include "FuzzSupport.h"

#include "program/App.h"
#include "app/Input.h"
#include "app/RunState.h"
#include "res/SaveFolder.h"
#include "screens/SaveSlots.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "stage/Stage.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGameWithStage();
    ResetScriptEngine();
    ResetAppState();
    ResetInputState();
    ResetStage();
    ResetSaveSlots();

    // The header and the body are scrambled each from its own start, as a save writes them.
    std::string file = mFuzz::Bytes(data, size);
    const size_t header = std::min<size_t>(file.size(), kSlotHeaderBytes);
    ScrambleBlock(file.data(), uint32_t(header));
    if (file.size() > header) ScrambleBlock(file.data() + header, uint32_t(file.size() - header));
    mPlatform::PutMemoryFile("/fuzz/save/savedata.001", std::move(file));

    mFuzz::PutData("flags.txt", "L0=a\r\nG0=c\r\n");
    mFuzz::PutData("script/start.txt", "first\r\n?a = a + 1\r\n.CALL a.txt\r\nlast\r\n");
    mFuzz::PutData("script/a.txt", "inner\r\n.RETURN\r\nafter\r\n");
    mFuzz::PutData("img/bg.png", "not a picture");
    LoadVariableDefinitions("flags.txt");
    ReadSlotHeaders();
    if (!LoadFromSlot(1)) return 0;

    mFuzz::BoundRun(100, 20, 500);
    RunScenario();
    return 0;
}
