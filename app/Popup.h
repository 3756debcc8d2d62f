// The system popup menu: the player's system functions at the pointer. The chosen item's
// identifier is an action code and comes back as the pending action.
#pragma once

#include "platform/Backend.h"

#include <vector>

class cPopupMenu
{
  public:
    // Builds the eighteen items; the "next choice" item is greyed for good.
    cPopupMenu();
    ~cPopupMenu() = default;
    cPopupMenu(const cPopupMenu&) = delete;
    cPopupMenu& operator=(const cPopupMenu&) = delete;

    // Shows the menu at the pointer sampled by the last pump, with the check mark at the
    // current display mode, and returns once it has closed. False when no menu can be shown.
    bool Show();

    const std::vector<mPlatform::sMenuItem>& Items() const { return items; }

  private:
    std::vector<mPlatform::sMenuItem> items;
};

extern cPopupMenu gPopupMenu;

// gPopupMenu.Show().
bool ShowPopupMenu();
