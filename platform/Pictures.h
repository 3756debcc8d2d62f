// Where the desktop keeps the user's pictures.
#pragma once

#include <string>

namespace mPlatform
{

// The user's pictures folder as xdg-user-dir PICTURES gives it: XDG_PICTURES_DIR of
// user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), "$HOME/..." or an absolute path; where
// that names none, ~/Pictures. No trailing '/'. False without a usable $HOME.
bool GetPicturesFolder(std::string& out);

} // namespace mPlatform
