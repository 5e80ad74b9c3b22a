// Every game the app holds. The build's list of games (STACKRISE_GAMES in the top CMakeLists.txt)
// makes ListedGames(); each game's folder brings its registration and its key table, so a new
// game is its folder and one word on that list.
#pragma once
#include <filesystem>
#include <vector>

class GameList;
struct KeyTable;

namespace eng {
class Engine;
class KeyRanges;
}  // namespace eng

namespace app {

struct ListedGame {
    const char* name;
    void (*registerGame)(GameList&);
    const KeyTable& (*keys)();
};

// The games in the list's order.
const std::vector<ListedGame>& ListedGames();

// Registers these games (scenes, looks, players, home entries) in order, and the engine's own
// test scene. Reads the content files from assets: a broken one throws std::runtime_error
// naming it; two games naming one stored key throws std::invalid_argument naming both. The
// pictures' draw functions registered here run later on worker threads, concurrently
// (eng::PictureRecipe).
void RegisterListedGames(eng::Engine& engine, const std::filesystem::path& assets, const std::vector<ListedGame>& games);
// The same for every listed game.
void RegisterAllGames(eng::Engine& engine, const std::filesystem::path& assets);

// The ranges of every stored key: the shared table and each game's, merged. Throws
// std::invalid_argument naming a key that two of them name.
eng::KeyRanges KeyRangesOf(const std::vector<ListedGame>& games);
// The same for every listed game, merged once.
const eng::KeyRanges& GameKeyRanges();

// The content folder when none is given: "assets" beside the executable when there is one,
// else the source tree's, where a build runs from.
std::filesystem::path DefaultAssetDir();

}  // namespace app
