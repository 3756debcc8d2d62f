// Saved games: any bytes as a slot file whose header the slot table reads, and the bytes
// after the header (padded with zeros) as the restore blocks a load applies: the script
// state, the stage and the local variables, after which the restored scenario runs.
#include "FuzzSupport.h"

#include "program/App.h"
#include "app/Input.h"
#include "app/RunState.h"
#include "screens/SaveSlots.h"
#include "script/Script.h"
#include "script/Variables.h"
#include "stage/Stage.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        mFuzz::FreshGame();
        // The canvases are made once; each run starts from an empty stage.
        InitStage();
        mFuzz::Backend().captureFrames = false;
        ready = true;
    }
    mFuzz::FreshGame(false);
    ResetScriptEngine();
    ResetAppState();
    ResetInputState();
    ResetStage();
    mFuzz::PutSave("savedata.001", mFuzz::Bytes(data, size));
    ReadSlotHeaders();

    mFuzz::PutData("flags.txt", "L0=a\r\nG0=c\r\n");
    mFuzz::PutData("script/start.txt", "first\r\n?a = a + 1\r\n.CALL a.txt\r\nlast\r\n");
    mFuzz::PutData("script/a.txt", "inner\r\n.RETURN\r\nafter\r\n");
    mFuzz::PutData("img/bg.png", "not a picture");
    LoadVariableDefinitions("flags.txt");

    const size_t scriptBytes = sizeof(sScriptState);
    std::vector<uint8_t> blocks(scriptBytes + kStageBlockBytes + kVariableBlockBytes, 0);
    // After the header, as in a slot file.
    const size_t headerBytes = sizeof(sSlotHeader);
    if (size > headerBytes)
        std::memcpy(blocks.data(), data + headerBytes, std::min(size - headerBytes, blocks.size()));
    sScriptState record;
    std::memcpy(&record, blocks.data(), scriptBytes);
    LoadScriptState(record);
    RestoreStage(blocks.data() + scriptBytes);
    LoadLocalVariables(blocks.data() + scriptBytes + kStageBlockBytes);

    mFuzz::BoundRun(100, 20, 500);
    RunScenario();
    return 0;
}
