// The stage: ten picture layers composed every frame onto the stage canvas, then copied
// (or cross-faded from the snapshot) onto the screen canvas that the window shows.
//
// Layer 0 is the background; layers 1..9 hold characters and objects.
#pragma once

#include "gfx/Frame.h"
#include "stage/AnimeData.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kLayerCount = 10;

// The stage block of a saved game: ten layer names of mAnime::kNameBytes, then the ten
// sections, x and y positions (i32 each), the tint (three i32) and the window style.
constexpr size_t kStageBlockBytes = 2736;
constexpr size_t kStageBlockSections = 2600;
constexpr size_t kStageBlockX = 2640;
constexpr size_t kStageBlockY = 2680;
constexpr size_t kStageBlockTint = 2720;
constexpr size_t kStageBlockStyle = 2732;

struct sStageState
{
    mAnime::cAnimeData layers[kLayerCount];
    int32_t tint[3] = {}; // red, green, blue offsets added to character pictures
    bool dirty = true;    // a layer changed since the last composition
    uint32_t fadeStart = 0;
    uint32_t fadeDuration = 0; // 0 = no cross-fade
    uint32_t nextTick = 0;
    int32_t speakerLayer = 0; // 0 = none, else layer + 1
    // Pushed by the message window: its style (1 normal, 2 night, 3 evening), saved with
    // the stage, and whether it is in system mode (the stage then keeps animating and
    // fading whatever the settings say).
    int32_t windowStyle = 1;
    bool systemWindow = false;
};

extern sStageState gStage;

// Draw order, back to front, and the horizontal slot centre of each layer.
extern const int32_t kLayerDrawOrder[kLayerCount];
extern const int32_t kLayerSlotX[kLayerCount];

// Creates the three canvases (black) and empties every layer.
bool InitStage();
void ShutdownStage();
// Puts the stage back as at start: layers empty, tint 0, no cross-fade, dirty (for tests).
void ResetStage();

bool LoadLayer(int32_t layer, const char* name);
bool SelectSection(int32_t layer, int32_t section);
void ClearLayer(int32_t layer);
void ClearAllLayers();
void SetLayerX(int32_t layer, int32_t x);
void SetLayerY(int32_t layer, int32_t y);
void SetTint(int32_t red, int32_t green, int32_t blue);
// Gives the pictures of layers 1 to 9 the tint of now, as a restore of the stage would load
// them: a "filter" reaches the characters already shown, so a page looks the same played and
// loaded.
void TintLayersOnStage();
// Records the message window's style (a value outside 1..3 counts as 1) and sets the stage
// tint of that style.
void SetStageWindowStyle(int32_t style);
int32_t StageWindowStyle();
// The message window tells the stage whether it is in system mode.
void SetStageSystemWindow(bool system);

// Starts blending from the current stage picture to the next composed one over ms.
void StartCrossfade(uint32_t ms);
bool IsCrossfading();

// True while the stage's picture can change from one frame to the next without a command: a
// layer changed and is not composed yet, a cross-fade runs, or a layer animates (a program,
// rain, blinking eyes, a speaking mouth) while animation is on. Frame loops that only show
// the stage draw a frame only then (FrameDue).
bool StageChanging();

// The per-frame stage step every frame loop calls. With keepDisplay the stage canvas is
// brought up to date and the screen canvas is left alone.
void UpdateStage(bool keepDisplay);
// The stage step of a frame loop that keeps what it drew over the stage on the screen canvas
// from one frame to the next. The timers tick as in UpdateStage. Where frames are paced, the
// stage's picture cannot differ from the one last shown (StageChanging is false) and redraw is
// false, the screen canvas is left as it is and the result is false. Otherwise the rest of
// UpdateStage(false) follows and the result is true: what goes over the stage must be drawn
// again.
bool UpdateStageOnChange(bool redraw);
// Timers, composition and a plain copy to the screen; cancels any cross-fade.
void RefreshStage();
void ComposeStage();
void DrawLayer(int32_t layer);

// The stage block of a saved game: kStageBlockBytes bytes.
void SaveStage(uint8_t* block);
void RestoreStage(const uint8_t* block);

// Adds the tint to a 24- or 32-bit picture, each colour byte clamped to 0..255.
void AddTint(sImageHeader& image, const int32_t tint[3]);
