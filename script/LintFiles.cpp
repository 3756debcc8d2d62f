// The script lint's findings about the files the game names: each command's pictures, sounds,
// voices, movies and quiz, and the animation definitions the scripts select with the pictures
// they name in turn.
#include "script/Linter.h"

#include "gfx/Frame.h"
#include "platform/Files.h"
#include "res/Bytes.h"
#include "res/Params.h"
#include "script/ExecPath.h"
#include "stage/Rain.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mLint
{

namespace
{

// CheckCommand compares against these exactly, so the spelling has to match what DispatchCommand
// accepts. A command added there but not here would be reported as unknown in every script that
// uses it.
const char* const kCommandNames[] = {"wait",  "reset", "chapter", "img",   "fade",  "fadeout", "bgm",
                                     "env",   "se",    "voice",   "flash", "shake", "wipe",    "filter",
                                     "water", "files", "config",  "movie", "exec",  "custom",  "mode"};

// The part of a name after its last "." is "img": an animation definition in "anime".
bool IsDefinitionName(const std::string& name)
{
    // Only the last dot counts, and letter case is ignored: "a.b.IMG" is a definition, "a.img.bmp"
    // is not.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && EqualsNoCase(name.c_str() + dot + 1, "img");
}

} // namespace

// Reports an error when name is not found in folder. An empty name passes without a finding, so
// callers can hand over a word the line may have left out.
void cLinter::CheckFile(size_t index, const char* what, const char* folder, const std::string& name)
{
    if (name.empty() || Exists(folder, name)) return;
    Report(index, true, std::string(what) + " " + Quoted(name) + " is not in the folder " + Quoted(folder));
}

// Judges the command name first, then the files its words name; a known command without a branch
// below gets only the name check. A voice line can change voiceFolder for later calls, so a
// script's lines must come in file order.
void cLinter::CheckCommand(size_t index, const std::string& name, const std::string& arguments)
{
    bool known = false;
    for (const char* command : kCommandNames)
        known = known || name == command;
    if (!known)
    {
        // The second pass changes only the message: "Wait" is still an error, but the hint tells
        // the script's writer that only the letter case is wrong.
        bool otherCase = false;
        for (const char* command : kCommandNames)
            otherCase = otherCase || IsNoCase(name, command);
        Report(index, true,
               "unknown command " + Quoted(name) +
                   (otherCase ? " (command names match letter case exactly)" : ""));
        return;
    }
    cParams words;
    words.Parse(arguments.c_str());
    const std::string w0 = words.Item(0), w1 = words.Item(1);
    uint8_t colour[3];
    // The order matters: a definition is looked for in "anime" and noted for LintDefinition, a
    // colour name needs no file, and only what is left must exist in "img".
    auto checkPicture = [&](const std::string& picture, int32_t section)
    {
        if (picture.empty()) return;
        if (IsDefinitionName(picture))
        {
            CheckFile(index, "animation definition", "anime", picture);
            NoteDefinition(picture, section);
        }
        else if (!LookupColour(picture.c_str(), colour))
            CheckFile(index, "picture", "img", picture);
    };
    if (name == "img")
    {
        // "a.img#3" gives the picture "a.img" and section 3. Without "#", substr takes the whole
        // word and the section is 0, as it also is when no number follows the "#".
        const size_t hash = w1.find('#');
        const long section = hash == std::string::npos ? 0 : std::strtol(w1.c_str() + hash + 1, nullptr, 10);
        checkPicture(w1.substr(0, hash), static_cast<int32_t>(section));
    }
    else if (name == "fadeout")
        checkPicture(IsDigit(w0[0]) ? std::string("black") : w0, 0);
    else if (name == "wipe")
        CheckFile(index, "mask picture", "img", w0);
    else if (name == "bgm" && !EqualsNoCase(w0.c_str(), "fade"))
        CheckFile(index, "music", "bgm", w0);
    else if (name == "env")
        CheckFile(index, "environment sound", "env", w0);
    else if (name == "se")
        CheckFile(index, "sound effect", "se", w0);
    else if (name == "voice" && !w0.empty())
    {
        // Such a line only selects the folder for the voice lines after it. LintScript clears the
        // choice at the start of each script.
        if (w0[0] == '\\')
        {
            voiceFolder = w0.substr(1);
            return;
        }
        std::vector<std::string> folders;
        // voiceFolders holds "" from the start, so a size of 1 means that no script names another
        // folder and there is nothing else to try. Otherwise, with no folder chosen yet in this
        // script, one set by another script may be in force, and a hit in any of them is enough.
        if (!voiceFolder.empty() || voiceFolders.size() == 1)
            folders.push_back(voiceFolder);
        else
            folders.assign(voiceFolders.begin(), voiceFolders.end());
        for (const std::string& folder : folders)
        {
            std::string path = folder;
            path += '\\';
            path += w0;
            if (Exists("voice", path)) return;
        }
        // With the folder "ch1" selected the message names "voice/ch1"; with none selected it
        // names just "voice".
        const std::string shownFolder = voiceFolder.empty() && folders.size() > 1 ? "" : voiceFolder;
        Report(index, true,
               "voice " + Quoted(w0) + " is not in the folder " +
                   Quoted("voice" + (shownFolder.empty() ? std::string() : "/" + shownFolder)));
    }
    else if (name == "movie" && !w0.empty())
    {
        std::string path;
        // A refused name and a missing file get different messages, and the path is filled in only
        // when the name is accepted.
        if (!BuildExecPath(ProgramFolder().c_str(), w0.c_str(), path))
            Report(index, true, "movie " + Quoted(w0) + " is not a name inside the program's folder");
        else if (!mPlatform::IsRegularFile(path.c_str()))
            Report(index, true, "movie " + Quoted(w0) + " is not in the program's folder");
    }
    else if (name == "exec")
    {
        // The same judgement the command makes as it runs: what it would refuse, and a document
        // that is not there.
        sExecTarget target;
        const eExecRefusal refusal = JudgeExecTarget(ProgramFolder().c_str(), w0.c_str(), target);
        if (refusal != eExecRefusal::None)
            Report(index, true,
                   "exec target " + Quoted(w0) + " would be refused: " + ExecRefusalText(refusal));
        else if (!target.address && !mPlatform::IsRegularFile(target.target.c_str()))
            Report(index, true, "exec target " + Quoted(w0) + " is not in the game's folder");
    }
    else if (name == "custom")
    {
        // The file name is fixed, so this check does not depend on the words of the line.
        CheckFile(index, "quiz file", "quiz", "quiz_001.txt");
        // The rest of the quiz is looked at once its questions are there.
        if (Exists("quiz", "quiz_001.txt")) CheckQuiz(index, w0, w1);
    }
    else if (name == "mode")
        CheckModeCommand(index, w0);
}

// Gathers the sections selected for each definition; Run lints the definitions only after all
// scripts, when these sets are filled. The lower-case key joins "A.img" and "a.img" into one
// entry, and a missing file is left out because CheckFile has already reported it.
void cLinter::NoteDefinition(const std::string& name, int32_t section)
{
    if (Exists("anime", name)) definitions[Lower(name)].insert(section);
}

// An animation definition, for every section the scripts select: its statement lines compile
// (an operation no layer knows leaves its slot empty), at most 100 of them apply to a section,
// and the pictures it names are there.
void cLinter::LintDefinition(const std::string& name, const std::set<int32_t>& sections)
{
    static const char* const kOperations[] = {"add", "sub",   "mul",  "div", "mod",  "max",
                                              "min", "range", "move", "sin", "rain", "hotaru"};
    sTextFile file;
    if (!ReadText("anime", name, file)) return;
    CheckBytes(file);
    std::map<int32_t, int32_t> statements; // section -> statement lines so far
    std::vector<int32_t> only;             // the sections the lines apply to; empty: every section
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        const std::string& line = file.lines[i];
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '#')
        {
            cParams words;
            words.Parse(line.c_str() + 1);
            // Each "#" line replaces the list instead of adding to it: after "#1 3", lines apply
            // to sections 1 and 3 until the next "#" line. One without words leaves the list
            // empty, which means every section.
            only.clear();
            for (int w = 0; w < words.Count(); ++w)
                only.push_back(static_cast<int32_t>(std::strtol(words.Item(w), nullptr, 10)));
            continue;
        }
        // "=" is looked for before ":", so a line holding both is taken as an assignment and never
        // counts as a statement.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
        {
            const std::string key = Lower(line.substr(0, eq));
            cParams words;
            words.Parse(line.c_str() + eq + 1);
            // Matches "img0" to "img9" only; the length test keeps out "img" and "img10".
            const bool part = key.size() == 4 && key.compare(0, 3, "img") == 0 && IsDigit(key[3]);
            if (key == "base" || key == "eyes" || key == "mouth" || part)
                CheckFile(i, "picture", "img", words.Item(0));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string operation = line.substr(0, colon);
        // "draw" and "clip" must be the whole text before the colon, while the names in
        // kOperations are compared only up to the first dot: "add.x" is known, "draw.x" is not.
        bool known = (operation.size() == 1 && std::isalpha(static_cast<unsigned char>(operation[0]))) ||
                     IsNoCase(operation, "draw") || IsNoCase(operation, "clip");
        const std::string opName = operation.substr(0, operation.find('.'));
        for (const char* op : kOperations)
            known = known || IsNoCase(opName, op);
        // The player skips such a line without giving it a statement slot.
        if (!known)
        {
            Report(i, true, "unknown operation " + Quoted(operation) + "; the line is ignored");
            continue;
        }
        if (IsNoCase(opName, "rain"))
        {
            // A count written as a number (a register's count is known only as it runs).
            cParams words;
            words.Parse(line.c_str() + colon + 1);
            const std::string count = words.Item(0);
            // A number too large for the type is clamped to its maximum, so it still counts as
            // over the cap. Text that does not start with a number gives 0 and passes.
            const long long streaks = std::strtoll(count.c_str(), nullptr, 10);
            const bool isRegister = count.size() == 1 && !IsDigit(count[0]);
            if (!isRegister && streaks > mRainEffect::kMaxRainStreaks)
                Report(i, true,
                       "rain count " + count + " is over the cap of " +
                           std::to_string(mRainEffect::kMaxRainStreaks) +
                           " streaks a frame; every streak costs 160 pixel writes a frame");
        }
        // A line counts once for each selected section it applies to. With sections 0 and 2
        // selected and the line under "#2", only the count of section 2 grows.
        for (int32_t section : sections)
        {
            if (!only.empty() && std::find(only.begin(), only.end(), section) == only.end()) continue;
            // Testing for exactly 101 reports the first line past the limit once per section, not
            // every line after it.
            if (++statements[section] == 101)
                Report(i, true,
                       "section " + std::to_string(section) +
                           " has more than 100 statement lines; the definition stops loading here");
        }
    }
    // Puts the findings under this file's path and empties the list, so they do not end up under
    // the next file.
    Flush(file.shownPath);
}

} // namespace mLint
