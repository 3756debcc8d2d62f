// The one reset of every engine global; used around each test and each fuzzing run.
#include "support/EngineState.h"

#include "app/Cpu.h"
#include "app/Input.h"
#include "app/Movie.h"
#include "app/ProductInfo.h"
#include "app/ReaderAids.h"
#include "app/Screenshot.h"
#include "app/RunState.h"
#include "app/SystemHooks.h"
#include "app/Window.h"
#include "res/Archive.h"
#include "res/Config.h"
#include "res/Log.h"
#include "res/SaveFolder.h"
#include "screens/Rollback.h"
#include "screens/SaveSlots.h"
#include "script/ReadLines.h"
#include "script/Script.h"
#include "script/ExecPath.h"
#include "sound/Sound.h"
#include "spots/Quiz.h"
#include "spots/SpotTable.h"
#include "stage/Anime.h"
#include "stage/Stage.h"
#include "text/Backlog.h"
#include "text/Choice.h"
#include "text/MsgWindow.h"

void ResetEngineState()
{
    // The text window first: shutting it down takes its hooks out of the table.
    ResetTextWindow();
    StopMovie();
    ResetSound();
    SetProgramFolder(nullptr);
    ShutdownStage();
    SeedAnimeRandom(1);
    SetVoiceQueryForTests(nullptr);
    ResetChoices();
    gQuiz.Reset();
    ResetSpotTables();
    ResetScriptEngine();
    ClearReadLines();
    mRollback::Clear();
    ResetAppState();
    ResetInputState();
    ResetDisplayState();
    gSystemHooks = sSystemHooks{};
    DefaultConfig();
    ResetProductInfo();
    SetCpuidSource(nullptr);
    ClearArchiveIndex();
    mLogBox::Reset();
    SetLogEcho(nullptr);
    ResetSaveSlots();
    DropPacedWrites();
    ShutdownReaderAids();
    ResetScreenshots();
}
