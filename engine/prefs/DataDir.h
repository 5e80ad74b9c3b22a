// Where the game keeps what it stores between launches (preferences, service records).
// The app uses this unless the player names another folder with --data-dir.
#pragma once
#include <filesystem>

namespace eng {

// $XDG_DATA_HOME/stackrise, else $HOME/.local/share/stackrise (the home folder is taken
// from the user database when HOME is unset). Throws PrefsError when there is no home at all.
std::filesystem::path DefaultDataDir();

}  // namespace eng
