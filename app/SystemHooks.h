// Entry points of subsystems that the window, the input pump and the system action dispatcher
// call but that are built elsewhere (movie, sound device, spot tables, message window, stage,
// backlog, save and load screens, configuration dialog). Each subsystem installs its entry
// points when it starts; a hook left empty means "not there": the call does nothing and the
// answer is the neutral one given beside it.
#pragma once

#include <cstdint>

struct sSystemHooks
{
    // Movie playback. Empty: no movie plays.
    bool (*moviePlaying)() = nullptr;
    void (*stopMovie)() = nullptr;
    // Stops and releases the sound device's primary buffer when the window goes.
    void (*releaseSoundDevice)() = nullptr;

    // Spot tables. pressLiveSpot: true when a live spot took the press (empty: false, so the
    // press is a Click). releaseLiveSpot: sets action and chosen id when a live spot is hit.
    bool (*pressLiveSpot)() = nullptr;
    bool (*releaseLiveSpot)(uint8_t& action, int32_t& chosenId) = nullptr;
    void (*activateSpotTables)(int32_t mode) = nullptr;

    // The message window's mode (empty: 0). In mode 7 system actions are ignored.
    int32_t (*messageWindowMode)() = nullptr;
    // One stage step onto the screen canvas without the message window (hidden window).
    void (*updateStageWithoutWindow)() = nullptr;
    // Whether the stage's picture can change by itself (empty: it may, so every frame is drawn).
    bool (*stageChanging)() = nullptr;

    // System screens. runLoadScreen returns true when a game was loaded; quickSave saves to
    // slot 0.
    void (*runBacklog)() = nullptr;
    bool (*quickSave)() = nullptr;
    void (*runSaveScreen)() = nullptr;
    bool (*runLoadScreen)() = nullptr;
    void (*runConfigDialog)() = nullptr;

    // Page rollback. pageStarted: a page of text begins (its state is kept); choiceMade: a
    // choice was taken (the pages stepped back from are forgotten); stepPage(-1 or +1): the
    // page before or the one stepped back from is restored as a load does; false when none.
    // storyStarted: the story starts afresh from "start.txt" (the first start, a return to
    // the title), so the pages of the game before are forgotten.
    void (*pageStarted)() = nullptr;
    void (*storyStarted)() = nullptr;
    void (*choiceMade)() = nullptr;
    bool (*stepPage)(int32_t direction) = nullptr;

    // Live reload (--watch), empty otherwise. filesChanged: a watched file changed and the
    // page has not been replayed since; reloadPage: the files are read again and the page
    // being read is replayed as a load of it would; false when nothing was replayed.
    bool (*filesChanged)() = nullptr;
    bool (*reloadPage)() = nullptr;
};

extern sSystemHooks gSystemHooks;

inline bool MoviePlaying()
{
    return gSystemHooks.moviePlaying && gSystemHooks.moviePlaying();
}
