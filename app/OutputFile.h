// Where the run may write its dumps and pictures: never over a file the player keeps.
#pragma once
#include <filesystem>
#include <string>

namespace app {

// Whether both name one file: the same file when both exist, else the same path once made
// absolute and freed of "." and "..".
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether file lies in folder or below it (neither needs to exist yet).
bool InFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace app
