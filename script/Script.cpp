#include "script/Script.h"

#include "app/RunState.h"
#include "app/Input.h"
#include "app/SystemHooks.h"
#include "platform/Backend.h"
#include "res/Bytes.h"
#include "res/Config.h"
#include "res/Log.h"
#include "text/Backlog.h"
#include "script/Commands.h"
#include "script/ReadLines.h"
#include "script/Statements.h"
#include "script/Variables.h"
#include "text/MsgWindow.h"

#include <cstring>

sScriptGlobals gScript;
cScript gRootScript;

namespace
{

// Contexts now running below the root through CALL.
int gCallDepth = 0;

// A run of lines that has gone on this long (a frame of the display) without any frame loop
// looking at the window's events looks at them itself.
constexpr uint32_t kPollIntervalMs = 16;
// Message pumps made by the interpreter itself during the current run of the scenario.
uint32_t gOwnPumps = 0;

bool PumpForInterpreter(bool idle)
{
    ++gOwnPumps;
    return PumpMessages(AccelReading, idle);
}

// The last run of the scenario saw a pump other than the interpreter's own.
bool gLastRunWaited = true;

} // namespace

cScript::~cScript()
{
    ResetContext(*this);
}

void ResetContext(cScript& context)
{
    context.name[0] = '\0';
    context.line = 0;
    context.resumeLine = 0;
    context.selectValue = 0;
    context.selectPending = false;
    if (context.child)
    {
        ResetContext(*context.child);
        context.child.reset();
    }
    context.lines.Clear();
}

bool LoadScript(cScript& context, const char* fileName)
{
    ResetContext(context);
    // A name that does not fit the context's field could not be saved and is refused. The
    // context keeps the name as the file layer looked it up, in small letters.
    if (!fileName || strlen(fileName) >= sizeof(context.name)) return false;
    if (!context.lines.Load("script", fileName)) return false;
    // Labels are looked up as GOTO sees them: the text after "#" of a line fetched whole.
    context.lines.IndexMarkedLines('#', kScriptLineCapacity - 2);
    CopyBounded(context.name, sizeof(context.name), fileName);
    LowerAsciiInPlace(context.name);
    return true;
}

bool FetchScriptLine(const cScript& context, int32_t index, char* dest)
{
    if (index < 0) return false;
    return context.lines.GetLine(static_cast<uint32_t>(index), dest, kScriptLineCapacity);
}

bool RunContext(cScript& context, const char* fileName)
{
    if (fileName && !LoadScript(context, fileName)) return false;

    while (IsRunning())
    {
        // A child exists here only after a restore: the innermost saved file goes first.
        if (context.child)
        {
            CallScript(context, nullptr);
            continue;
        }
        // Abandoned: the context stays as it is and the next RunScenario rebuilds it.
        if (gApp.restartRequested) return true;
        // Lines that never wait still let the window's events in once a frame, so a close
        // request or a quit signal ends even a scenario that loops without waiting.
        if (mPlatform::GetTicks() - gInput.lastPumpTicks >= kPollIntervalMs && !PumpForInterpreter(false))
            break;

        const int32_t n = context.line;
        if (!FetchScriptLine(context, n, context.current)) break;
        context.line = n + 1;

        if (!ExecuteLine(context, context.current))
        {
            // A failed line is reported and passed over, unless it was the way out (QUIT).
            if (!PumpForInterpreter(true)) break;
            LogMessage("\x83G\x83\x89\x81[\x81i%s:%d\x81j", context.name, context.line); // エラー（%s:%d）
        }
    }
    ResetContext(context);
    return true;
}

bool CallScript(cScript& context, const char* fileName)
{
    // A file that calls itself ends at the limit instead of exhausting the stack.
    if (gCallDepth >= kMaxCallDepth)
    {
        context.child.reset();
        return false;
    }
    if (!context.child) context.child = std::make_unique<cScript>();
    // A game saved inside the called file resumes this context after the CALL line.
    context.resumeLine = context.line;

    ++gCallDepth;
    const bool result = RunContext(*context.child, fileName);
    --gCallDepth;

    context.child.reset();
    return result;
}

bool ExecuteLine(cScript& context, char* text)
{
    switch (text[0])
    {
    case '\0':
    case '#':
    case ';':
    case '{':
    case '}':
        return true;
    case '.':
        return ExecuteStatement(context, text + 1);
    case '?':
        return ExecuteAssignment(context, text + 1);
    default:
        break;
    }

    // A text line that starts a page is where a restored game replays from.
    if (IsPageStart())
    {
        context.resumeLine = context.line - 1;
        mLogBox::MarkPageStart();
        SetPageStartMode(GetWindowMode());
        // The page before has ended: what was read on it is kept.
        SaveReadLines();
        if (gSystemHooks.pageStarted) gSystemHooks.pageStarted();
    }
    // With "skip only read text" a line never shown before is not skipped.
    const uint32_t index = static_cast<uint32_t>(context.line - 1);
    SetUnreadLine(gConfig.skipReadOnly == 1 && !IsLineRead(context.name, index));
    ShowTextLine(text);
    SetUnreadLine(false);
    MarkLineRead(context.name, index);
    // The second halves of the two-line modes are transient and never a replay mode.
    const uint8_t mode = GetWindowMode();
    if (mode != kWindowDualSecond && mode != kWindowMultiSecond) SetPageStartMode(mode);
    return true;
}

bool RestoreScenario()
{
    sScriptState& record = gScript.restoreRecord;
    record.chapterTitle[sizeof(record.chapterTitle) - 1] = '\0';
    record.chapterSubtitle[sizeof(record.chapterSubtitle) - 1] = '\0';
    strcpy(gScript.chapterTitle, record.chapterTitle);
    strcpy(gScript.chapterSubtitle, record.chapterSubtitle);

    if (record.contexts[0].name[0] == '\0')
    {
        gScript.chapterTitle[0] = '\0';
        gScript.chapterSubtitle[0] = '\0';
        memset(&record, 0, sizeof(record));
        if (!LoadScript(gRootScript, "start.txt")) return false;
        ClearText();
        return true;
    }

    // Each saved entry becomes one context of the chain; a missing file leaves its context
    // empty, so its caller simply continues after the CALL line.
    cScript* context = &gRootScript;
    for (sScriptContextEntry& entry : record.contexts)
    {
        entry.name[sizeof(entry.name) - 1] = '\0';
        if (entry.name[0])
            LoadScript(*context, entry.name);
        else
            ResetContext(*context);
        // A resume line the file does not have (negative, or past its end as the file is
        // now) starts the context at its beginning; the end itself is a context that ended.
        const int64_t resume = entry.resumeLine;
        context->line = resume < 0 || resume > int64_t(context->lines.LineCount()) ? 0 : entry.resumeLine;
        context->selectValue = entry.selectValue;
        context->selectPending = entry.selectPending != 0;
        context->child = std::make_unique<cScript>();
        context = context->child.get();
    }

    // A mode the text window does not know would leave it without a layout.
    SetWindowMode(record.windowMode <= kWindowSystem ? record.windowMode : static_cast<uint8_t>(kWindowAdv));
    ClearText();
    memset(&record, 0, sizeof(record));
    return true;
}

bool RunScenario()
{
    gApp.restartRequested = false;
    if (gApp.freshStartRequested)
    {
        gApp.freshStartRequested = false;
        ClearRestoreRecord();
    }
    if (!RestoreScenario()) return false;

    const uint32_t pumpsBefore = gInput.pumpCount;
    gOwnPumps = 0;
    const bool result = RunContext(gRootScript, nullptr);
    // Only the interpreter's own pumps ran: no text, wait, effect or choice took a frame.
    gLastRunWaited = gInput.pumpCount - pumpsBefore != gOwnPumps;
    return result;
}

bool LastRunWaited()
{
    return gLastRunWaited;
}

void SaveScriptState(sScriptState& record)
{
    CopyBounded(record.chapterTitle, sizeof(record.chapterTitle), gScript.chapterTitle);
    CopyBounded(record.chapterSubtitle, sizeof(record.chapterSubtitle), gScript.chapterSubtitle);
    record.windowMode = GetPageStartMode();
    memset(record.contexts, 0, sizeof(record.contexts));

    const cScript* context = &gRootScript;
    for (int i = 0; i < kSavedContexts && context; ++i, context = context->child.get())
    {
        sScriptContextEntry& entry = record.contexts[i];
        CopyBounded(entry.name, sizeof(entry.name), context->name);
        entry.resumeLine = context->resumeLine;
        entry.selectValue = context->selectValue;
        entry.selectPending = context->selectPending ? 1 : 0;
    }
}

void LoadScriptState(const sScriptState& record)
{
    memcpy(&gScript.restoreRecord, &record, sizeof(record));
    gApp.freshStartRequested = false;
    gApp.restartRequested = true;
}

void ClearRestoreRecord()
{
    memset(&gScript.restoreRecord, 0, sizeof(gScript.restoreRecord));
}

void SetChapter(const char* title, const char* subtitle)
{
    CopyBounded(gScript.chapterTitle, sizeof(gScript.chapterTitle), title ? title : "");
    CopyBounded(gScript.chapterSubtitle, sizeof(gScript.chapterSubtitle), subtitle ? subtitle : "");
}

void ResetScriptEngine()
{
    ResetContext(gRootScript);
    gScript.chapterTitle[0] = '\0';
    gScript.chapterSubtitle[0] = '\0';
    ClearRestoreRecord();
    gCallDepth = 0;
    gOwnPumps = 0;
    gLastRunWaited = true;
    ResetVariables();
    gParams.words.clear();
    ClearRecordedTextLines();
}
