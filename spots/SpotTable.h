// Spot tables: every clickable picture that is not a window control. A spot is an image of up
// to four frames stacked vertically (normal, hovered, pressed, disabled) at a frame position,
// with an id reported when it is chosen. Three tables exist for the whole run: the screen
// table (backlog, save and load, quiz), the choice table (choices and the map) and the
// window-button table (the message window's buttons, whose ids are action codes). One
// activation call chooses which of them are live; only live tables are pressed, released,
// navigated and drawn.
#pragma once

#include "gfx/Sprite.h"

#include <cstdint>
#include <string>

namespace mSpots_Common
{

constexpr uint32_t kMaxSpots = 50;

// Frames of a spot image.
enum : int32_t
{
    kFrameNormal = 0,
    kFrameHovered = 1,
    kFramePressed = 2,
    kFrameDisabled = 3,
};

class cSpot
{
  public:
    cSpot() = default;
    cSpot(const cSpot&) = delete;
    cSpot& operator=(const cSpot&) = delete;

    // Frees both images and clears frames and flags; id and positions stay.
    void Reset();
    // Height of one frame (0 for a spot not in use).
    int32_t FrameHeight() const;
    // The centre: (x + width / 2, y + frame height / 2).
    // In 64 bits: a place near the ends of 32 bits has its centre past them.
    int64_t CentreX() const { return int64_t(x) + image.header.width / 2; }
    int64_t CentreY() const { return int64_t(y) + FrameHeight() / 2; }
    // True when the top frame's pixel under (px, py) is solid.
    bool Hit(int32_t px, int32_t py) const;
    // A spot navigation may land on: one that is drawn (frames and a picture).
    bool Navigable() const { return frames >= 1 && image.header.pixels != nullptr; }
    // Draws the frame the state asks for, and the overlay while hovered.
    void Draw(int32_t hoverId, bool buttonHeld) const;

    uint8_t disabled = 0;
    int32_t id = 0;
    uint8_t navigationSkip = 0;
    cSprite image;
    cSprite overlay;
    int32_t x = 0, y = 0;
    int32_t overlayX = 0, overlayY = 0;
    int32_t frames = 0;
    // What self-voicing reads when the spot takes the focus (Shift-JIS); empty: nothing.
    std::string label;
};

class cSpotTable
{
  public:
    cSpotTable() = default;
    cSpotTable(const cSpotTable&) = delete;
    cSpotTable& operator=(const cSpotTable&) = delete;

    void Clear();
    // Appends a spot whose image is "img\<imageName>"; false when the table is full (nothing
    // changes) or the image did not load (the spot stays, never hit and never drawn).
    bool Add(int32_t frames, int32_t id, const char* imageName, int32_t x, int32_t y);
    // As Add, plus an overlay shown while the spot is hovered; true only if both loaded.
    bool AddWithOverlay(int32_t frames, int32_t id, const char* imageName, int32_t x, int32_t y,
                        const char* overlayName, int32_t overlayX, int32_t overlayY);
    void SetEnabled(int32_t id, bool enabled);
    void DisableAll();
    void SetNavigationSkip(int32_t id);
    // The text self-voicing reads for the spot of that id (Shift-JIS).
    void SetLabel(int32_t id, const std::string& label);
    // The label of the spot of that id; empty when there is none.
    std::string LabelOf(int32_t id) const;
    // The id of the first spot under the pointer, 0 if none.
    int32_t HitTest() const;
    // Records and returns the id under the pointer.
    int32_t Press();
    // The id under the pointer if it is the one pressed, else 0.
    int32_t Release() const;
    // Draws the spots onto the screen canvas, the first added on top.
    void Draw(int32_t hoverId) const;
    // Cursor keys (Left, Right, Up, Down) move the pointer to the next spot that way; a move
    // onto a spot marked for navigation skip becomes a scroll (Up -> Page up, Down -> Page down).
    void Navigate(uint8_t& action) const;

    uint32_t Count() const { return count; }
    const cSpot& SpotAt(uint32_t index) const { return spots[index]; }
    int32_t PressedId() const { return pressedId; }

  private:
    int32_t HitIndex(int32_t px, int32_t py) const;

    cSpot spots[kMaxSpots];
    uint32_t count = 0;
    int32_t pressedId = 0;
};

} // namespace mSpots_Common

extern mSpots_Common::cSpotTable gScreenSpots;
extern mSpots_Common::cSpotTable gChoiceSpots;
extern mSpots_Common::cSpotTable gWindowButtons;

// Activation modes.
enum : int32_t
{
    kSpotsOff = 0,       // a new text line, the system menu keys
    kSpotsText = 1,      // text typed out and waiting: window buttons with skip and auto
    kSpotsChoice = 2,    // choices and the map, with the window buttons
    kSpotsScreen = 3,    // backlog, save and load, quiz
    kSpotsSysChoice = 4, // choices in the system window mode
};

// Sets which tables are live and which window buttons are enabled.
void ActivateSpotTables(int32_t mode);
// The left button went down: true when a live spot took the press.
bool PressLiveSpot();
// The left button went up: a window button sets action to its code; a choice or screen spot
// sets chosenId to its id and action to Decide. False when no live spot was chosen.
bool ReleaseLiveSpot(uint8_t& action, int32_t& chosenId);
// Cursor-key navigation in the live choice table, then the live screen table.
void NavigateLiveSpots(uint8_t& action);
// Draws the live tables onto the screen canvas, hovered spots in their hover frame.
void DrawLiveSpotTables();
// The label of the live spot under the pointer, as the drawing sees it (a window button on top
// hides the rest); empty when none. Every drawing hands it to self-voicing as the focus.
std::string LiveFocusLabel();
bool IsChoiceTableLive();
bool IsScreenTableLive();
bool IsWindowButtonTableLive();

// What the choice list draws over its buttons (its frame and texts), pushed down by the
// choice list when it starts; null draws nothing.
void SetChoiceFrameDrawer(void (*drawer)());

// Installs the spot tables as the input layer's press, release and activation hooks.
void InstallSpotHooks();
// Empties the three tables, clears the live flags and takes the hooks out (shutdown; tests).
void ResetSpotTables();
