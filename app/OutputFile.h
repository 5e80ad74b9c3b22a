// Where the run may write its dumps and pictures: never over a file the player keeps.
#pragma once
#include <filesystem>
#include <string>

namespace app {

// Whether both name one file: the same file when both exist, else the same path once made
// absolute and freed of "." and "..".
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether file names one the game keeps in its data folder (neither needs to exist yet): the
// store with its journal files and any damaged copy moved aside, its lock, the analytics log.
// Other files there are the player's to write.
bool KeptInDataFolder(const std::filesystem::path& file, const std::filesystem::path& dataDir);

}  // namespace app
