// The script interpreter: contexts, the reading loop, CALL chains and the script state
// that saved games hold.
#pragma once

#include "res/TextBuf.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

// A script line is fetched into this many bytes (999 and a NUL; longer lines are cut).
constexpr uint32_t kScriptLineCapacity = 1000;
// Contexts below the root that CALL may nest; the CALL that would go deeper fails.
constexpr int kMaxCallDepth = 256;
// Contexts a saved game keeps, the outermost first.
constexpr int kSavedContexts = 16;

// One running script file.
class cScript
{
  public:
    cScript() = default;
    ~cScript();
    cScript(const cScript&) = delete;
    cScript& operator=(const cScript&) = delete;

    char name[260] = {};        // lower-cased file name; empty when no file is loaded
    int32_t line = 0;           // index of the next line to read
    int32_t resumeLine = 0;     // where a restored game resumes this context
    int32_t selectValue = 0;    // item picked at the last SELECT (1-based), 0 = interrupted
    bool selectPending = false; // a pick was made and no CASE has matched it yet
    cTextBuf lines;
    std::unique_ptr<cScript> child; // the file this context runs through CALL

    // The line being executed and the lines statements look ahead at. They live in the
    // context rather than on the stack so that long CALL chains stay light on the stack.
    char current[kScriptLineCapacity] = {};
    char lookahead[kScriptLineCapacity] = {};
};

// One context of the script state record: 272 bytes.
struct sScriptContextEntry
{
    char name[260]; // empty: the entry holds no context
    int32_t resumeLine;
    int32_t selectValue;
    uint8_t selectPending;
    uint8_t zero[3];
};

// The script state record stored in saved games and used as the restore record:
// 4556 bytes, little-endian.
struct sScriptState
{
    char chapterTitle[100];
    char chapterSubtitle[100];
    uint8_t windowMode; // the page-start mode of the text window
    uint8_t zero[3];
    sScriptContextEntry contexts[kSavedContexts]; // root first, then each child in turn
};

static_assert(std::endian::native == std::endian::little, "the record is stored as laid out in memory");
static_assert(sizeof(sScriptContextEntry) == 272 && offsetof(sScriptContextEntry, resumeLine) == 260 &&
                  offsetof(sScriptContextEntry, selectValue) == 264 &&
                  offsetof(sScriptContextEntry, selectPending) == 268,
              "context entry layout");
static_assert(sizeof(sScriptState) == 4556 && offsetof(sScriptState, windowMode) == 200 &&
                  offsetof(sScriptState, contexts) == 204,
              "script state record layout");

struct sScriptGlobals
{
    char chapterTitle[100] = {};    // at most 99 bytes
    char chapterSubtitle[100] = {}; // at most 99 bytes
    // What the next RunScenario rebuilds the contexts from; all zero for a fresh start.
    sScriptState restoreRecord = {};
    // A page break ran (or a restore resumed a gathered page) and no text line came since: the
    // first line of a novel page keeps the resume line that the page break set.
    bool pageBroken = false;
};

extern sScriptGlobals gScript;
extern cScript gRootScript;

// Runs the scenario until the root file ends, a restart is requested or the program quits.
// False only when a fresh start cannot load "start.txt".
bool RunScenario();
// True when the last RunScenario waited on something (text, a wait, an effect, a choice):
// some frame loop pumped the window's messages, not only the interpreter itself.
bool LastRunWaited();
// Rebuilds the root and its children from the restore record, or loads "start.txt".
bool RestoreScenario();
// Runs one context until its file ends; with a file name it loads that file first.
bool RunContext(cScript& context, const char* fileName);
// LOAD: replaces the context's file and starts it at its first line.
bool LoadScript(cScript& context, const char* fileName);
// Empties the context and destroys its children.
void ResetContext(cScript& context);
// CALL: runs fileName in a child context (or, with null, resumes the restored child).
bool CallScript(cScript& context, const char* fileName);
// Executes one line; false reports a failed line. text is the context's line buffer.
bool ExecuteLine(cScript& context, char* text);
// Copies line index of the context's file into dest (kScriptLineCapacity bytes).
bool FetchScriptLine(const cScript& context, int32_t index, char* dest);
// Line index of the context's file in place, uncut; null past the end. For the statements
// that only look at a line's first bytes or compare it whole with a short keyword.
inline const char* ScriptLine(const cScript& context, int32_t index)
{
    return index < 0 ? nullptr : context.lines.Line(static_cast<uint32_t>(index));
}

// Fills a zeroed record from the live contexts (saving a game).
void SaveScriptState(sScriptState& record);
// Makes a loaded game's record the restore record and requests the restart.
void LoadScriptState(const sScriptState& record);
// Empties the restore record: the next RunScenario starts fresh.
void ClearRestoreRecord();

// Sets the chapter strings (cut to 99 bytes each).
void SetChapter(const char* title, const char* subtitle);

// Contexts, restore record, chapter strings, variable tables, the command parameters and
// the text lines recorded for tests back to their start-up state.
void ResetScriptEngine();
