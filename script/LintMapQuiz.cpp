// The script lint's findings about the map and the quiz: a map's icons and places, and the
// SELECT items that use them; the quiz's question file read by its block rules, the pictures
// of its screen and the variable it stores its outcome in.
#include "script/Linter.h"

#include "res/Params.h"

#include <cstdio>
#include <cstdlib>

namespace mLint
{

namespace
{

// A map line's keyword (the text before its first ":") and its words.
bool SplitMapLine(const std::string& line, std::string& keyword, cParams& words)
{
    if (line.empty() || line[0] == ';') return false;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    keyword = line.substr(0, colon);
    words.Parse(line.c_str() + colon + 1);
    return true;
}

} // namespace

const sMapFile& cLinter::MapOf(const std::string& mapName)
{
    const std::string key = Lower(mapName);
    auto found = maps.find(key);
    if (found != maps.end()) return found->second;
    sMapFile& map = maps[key];
    sTextFile file;
    if (!ReadText("map", mapName, file)) return map;
    map.read = true;
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        std::string keyword;
        cParams words;
        if (!SplitMapLine(file.lines[i], keyword, words)) continue;
        if (IsNoCase(keyword, "ICON")) map.icons.emplace(words.Item(0), i);
        if (IsNoCase(keyword, "PLACE")) map.places.emplace(words.Item(0), i);
    }
    return map;
}

// An item of a map SELECT: icon, place, the condition that shows it and the one that makes it
// available.
void cLinter::CheckMapItem(size_t index, const std::string& mapName, const std::string& line)
{
    const sMapFile& map = MapOf(mapName);
    cParams words;
    words.Parse(line.c_str());
    const std::string icon = words.Item(0), place = words.Item(1);
    const std::string shownMap = "map/" + Shown(mapName);
    if (map.icons.count(icon) == 0)
        Report(index, true,
               "map item uses the icon " + Quoted(icon) + ", which " + shownMap +
                   " does not define; the item is not shown");
    if (map.places.count(place) == 0)
        Report(index, true,
               "map item uses the place " + Quoted(place) + ", which " + shownMap +
                   " does not define; the item is not shown");
    for (int w = 2; w <= 3; ++w)
        if (words.Item(w)[0]) CheckExpression(index, words.Item(w));
}

void cLinter::LintMap(const std::string& mapName)
{
    sTextFile file;
    if (!ReadText("map", mapName, file)) return;
    CheckBytes(file);
    std::map<std::string, size_t> icons, places;
    for (size_t i = 0; i < file.lines.size(); ++i)
    {
        std::string keyword;
        cParams words;
        if (!SplitMapLine(file.lines[i], keyword, words)) continue;
        const std::string name = words.Item(0);
        if (IsNoCase(keyword, "ICON"))
        {
            if (!icons.emplace(name, i).second)
            {
                Report(i, false, "icon " + Quoted(name) + " is defined again; the first definition counts");
                continue;
            }
            if (std::strtol(words.Item(1), nullptr, 10) < 1)
                Report(i, true, "icon " + Quoted(name) + " has no frames; it is never drawn or hit");
            if (words.Item(2)[0])
                CheckFile(i, "icon picture", "img", words.Item(2));
            else
                Report(i, true, "icon " + Quoted(name) + " names no picture");
            CheckFile(i, "caption picture", "img", words.Item(3));
            CheckFile(i, "caption picture", "img", words.Item(4));
        }
        else if (IsNoCase(keyword, "PLACE"))
        {
            if (!places.emplace(name, i).second)
            {
                Report(i, false, "place " + Quoted(name) + " is defined again; the first definition counts");
                continue;
            }
            if (words.Item(3)[0] && !IsNoCase(words.Item(3), "*"))
                CheckFile(i, "caption picture", "img", words.Item(3));
        }
    }
    Flush(file.shownPath);
}

// The quiz line: its screen's pictures, the faces and background the line names, and the
// variable "QUIZ" it stores the outcome in.
void cLinter::CheckQuiz(size_t index, const std::string& face, const std::string& background)
{
    quizUsed = true;
    if (haveFlags && assignable.count("QUIZ") == 0)
        Report(
            index, true,
            "the quiz stores its outcome in the variable \"QUIZ\", which flags.txt does not define (L or G)");
    CheckFeaturePictures(index, "the quiz",
                         {"sys_qbox.png", "sys_qsel_item.png", "quiz_gage_0.png", "quiz_gage_1.png",
                          "quiz_icon_ans.png", "quiz_icon_sel.png", "sys_msgbox_base.png",
                          "sys_msgbox_01.png"});
    std::string missing;
    for (int mood = 1; mood <= 4; ++mood)
    {
        const std::string picture = "face_" + face + "_" + std::to_string(mood) + ".png";
        if (!Exists("img", picture)) missing += (missing.empty() ? "" : ", ") + Quoted(picture);
    }
    char bg[32];
    std::snprintf(bg, sizeof bg, "bg_%02ld.png", std::strtol(background.c_str(), nullptr, 10));
    if (!Exists("img", bg)) missing += (missing.empty() ? "" : ", ") + Quoted(bg);
    if (!missing.empty()) Report(index, true, "this quiz needs " + missing + " in the folder \"img\"");
}

// The question file by the quiz's own block rules: "Q:" question, "A:" right answer directly
// after it, wrong answers (a line whose second character is ":") up to a line whose second
// character is not ":".
void cLinter::LintQuiz()
{
    sTextFile file;
    if (!ReadText("quiz", "quiz_001.txt", file)) return;
    CheckBytes(file);
    const std::vector<std::string>& lines = file.lines;
    const auto answerLine = [](const std::string& line) { return line.size() >= 2 && line[1] == ':'; };
    size_t usable = 0;
    size_t i = 0;
    while (i < lines.size())
    {
        const std::string& line = lines[i];
        if (line.empty() || line[0] != 'Q')
        {
            ++i;
            continue;
        }
        const bool hasNext = i + 1 < lines.size();
        if (!answerLine(line) || !hasNext || lines[i + 1].compare(0, 2, "A:") != 0)
        {
            Report(i, true,
                   "question needs \"Q:\" and, on the line right after it, \"A:\" and the right answer; "
                   "the quiz skips it and the line after it");
            i += 2;
            continue;
        }
        const size_t question = i;
        bool empty = line.size() == 2 || lines[i + 1].size() == 2;
        size_t wrong = 0;
        for (i += 2; i < lines.size(); ++i)
        {
            const std::string& answer = lines[i];
            if (!answerLine(answer)) break;
            ++wrong;
            empty = empty || answer.size() == 2;
            if (answer[0] == 'Q')
                Report(i, false,
                       "this question follows the answers before it directly, so it is read as a wrong "
                       "answer; leave an empty line before it");
            if (answer.size() > 99) Report(i, false, "wrong answer is cut to its first 97 bytes");
            if (wrong == 101)
                Report(i, false, "question has more than 100 wrong answers; the rest are left out");
        }
        ++i; // the line that ends the block goes with it
        if (wrong == 0)
            Report(question, true, "question has no wrong answer; the quiz skips it");
        else if (empty)
            Report(question, true, "question or one of its answers is empty; the quiz skips it");
        else
            ++usable;
    }
    if (usable == 0) Report(0, true, "the quiz file holds no question the quiz can ask");
    Flush(file.shownPath);
}

} // namespace mLint
