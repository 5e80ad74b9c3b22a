// What a game hands in when the app registers it, beside its scenes, looks and players: its
// stored keys with their ranges and its entry on the home screen. The app's game list (made by
// the build from its one list of games) calls each game's registration with one GameList.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/prefs/KeyRanges.h"

namespace eng {
class Engine;
class Prefs;
}

// One game's stored keys and the values each may hold. The store's ranges are every game's
// tables merged at start, so a key belongs to exactly one game (or to the shared table).
struct KeyTable {
    std::string game;
    std::vector<std::pair<std::string, eng::ValueRange>> keys;
};

// Merges the tables in order. Two games naming one key would read each other's values, so
// that is refused: std::invalid_argument naming the key and both games.
eng::KeyRanges MergeKeyTables(const std::vector<const KeyTable*>& tables);

// Where an entry sits on the block puzzle's home screen: the card beside the modes (a title
// and a best line) or a badge along the top edge (a picture and a title).
enum class HomeSpot { Card, Badge };

struct HomeEntry {
    std::string scene;  // what the entry opens
    std::string name;   // the control's object name; a badge's picture and title are named after it
    std::string title;
    HomeSpot spot = HomeSpot::Badge;
    // Card: the best line's object name, and the line as read from the store.
    std::string bestName;
    std::function<std::string(const eng::Prefs&)> best;
    // Badge: its picture.
    std::string icon;
    eng::Color iconColor;
    float iconSize = 32;
};

class GameList {
public:
    GameList(eng::Engine& engine, std::filesystem::path assets);

    eng::Engine& engine() const { return engine_; }
    // The content folder the games read their files from.
    const std::filesystem::path& assets() const { return assets_; }

    // Listed on the home screen in the order added (the game list's order). Throws
    // std::invalid_argument for an entry without a scene or a name.
    void AddHomeEntry(HomeEntry entry);
    // Every entry added so far and later: a scene builder keeps this and reads it when it
    // builds, after every game has registered.
    std::shared_ptr<const std::vector<HomeEntry>> homeEntries() const { return entries_; }

private:
    eng::Engine& engine_;
    std::filesystem::path assets_;
    std::shared_ptr<std::vector<HomeEntry>> entries_;
};
