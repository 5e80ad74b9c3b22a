// Every game the app holds, registered in one place: their scenes, looks and players. A new
// game adds one line here and nothing else outside its folder.
#pragma once
#include <filesystem>

namespace eng {
class Engine;
}

namespace app {

// Registers every game's scenes and players, and the engine's own test scene. Reads the
// content files from assets: a broken one throws std::runtime_error naming it. The pictures'
// draw functions registered here run later on worker threads, concurrently (eng::PictureRecipe).
void RegisterAllGames(eng::Engine& engine, const std::filesystem::path& assets);

// The content folder when none is given: "assets" beside the executable when there is one,
// else the source tree's, where a build runs from.
std::filesystem::path DefaultAssetDir();

}  // namespace app
