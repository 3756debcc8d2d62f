// The script lint's findings about the pictures a game shows without naming them in a
// command: the face of each speaker, and the system pictures the program draws its message
// window, choice list, backlog, save and load screens and quiz with. A missing one is simply
// not drawn, and without some of them a feature cannot be used at all (a choice whose item
// picture is missing offers nothing to click).
#include "script/Linter.h"

namespace mLint
{

namespace
{
// The window modes by their "mode" words.
constexpr int32_t kModeNovel = 1, kModeNovel2 = 2, kModeDual = 3, kModeMulti = 5, kModeSystem = 7;
} // namespace

void cLinter::CheckFeaturePictures(size_t index, const char* feature,
                                   const std::vector<std::string>& pictures)
{
    // A game that never starts shows nothing; its other faults come first.
    if (!haveStart || !featuresChecked.insert(feature).second) return;
    std::string missing;
    for (const std::string& picture : pictures)
        if (!Exists("img", picture)) missing += (missing.empty() ? "" : ", ") + Quoted(picture);
    if (!missing.empty())
        Report(index, true, "missing in the folder \"img\" for " + std::string(feature) + ": " + missing);
}

void cLinter::CheckModeCommand(size_t index, const std::string& word)
{
    static const struct
    {
        const char* word;
        int32_t mode;
    } kModes[] = {{"adv", 0},          {"novel", kModeNovel}, {"novel2", kModeNovel2},
                  {"dual", kModeDual}, {"multi", kModeMulti}, {"system", kModeSystem}};
    for (const auto& m : kModes)
        if (IsNoCase(word, m.word)) windowMode = m.mode;
    if (windowMode == kModeDual || windowMode == kModeMulti)
        CheckFeaturePictures(index, "the upper message boxes (modes dual and multi)", {"sys_msgbox_02.png"});
}

void cLinter::CheckTextLine(size_t index, const std::string& line)
{
    if (windowMode == kModeSystem) return; // shown nowhere but in the backlog
    const bool page = windowMode == kModeNovel || windowMode == kModeNovel2;
    if (page)
        CheckFeaturePictures(index, "the novel page", {"sys_state_auto.png", "sys_state_skip.png"});
    else
        CheckFeaturePictures(
            index, "the message window",
            {"sys_msgbox_base.png", "sys_msgbox_01.png", "sys_state_auto.png", "sys_state_skip.png"});
    // Shown text can be read again and saved from here on.
    CheckFeaturePictures(index, "the backlog",
                         {"sys_log_top.png", "sys_log_bottom.png", "sys_log_bar.png", "sys_log_handle.png",
                          "sys_log_item.png", "sys_log_icon_up.png", "sys_log_icon_down.png"});
    std::vector<std::string> screens;
    for (const char* mode : {"save", "load"})
        for (const char* part : {"base", "quick_t", "quick_b", "normal_t", "normal_b", "bar", "handle",
                                 "quick_sel", "normal_sel", "icon_up", "icon_down"})
            screens.push_back(std::string("sys_") + mode + "_" + part + ".png");
    CheckFeaturePictures(index, "the save and load screens", screens);

    // The speaker's face beside a box; the novel page shows the name as text instead.
    const size_t colon = line.find(':');
    if (page || colon == std::string::npos || colon == 0) return;
    const std::string name = line.substr(0, colon);
    if (!speakersChecked.insert(name).second) return;
    const std::string face = "face_" + name + ".png";
    if (!Exists("img", face))
        Report(index, false,
               "speaker " + Quoted(name) + " has no face picture " + Quoted(face) +
                   " in the folder \"img\"; the box shows an empty white face");
}

} // namespace mLint
