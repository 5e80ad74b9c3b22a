/*
 * Merges the games' preference key tables into one and collects their home entries, refusing bad
 * input with std::invalid_argument in both cases.
 */
#include "game/common/GameList.h"

#include <map>
#include <stdexcept>

eng::KeyRanges MergeKeyTables(const std::vector<const KeyTable*>& tables) {
    eng::KeyRanges merged;
    // Points at the names inside the tables, so the error can name both games; the tables outlive
    // this map.
    std::map<std::string, const std::string*, std::less<>> owner;
    for (const KeyTable* table : tables) {
        for (const auto& [key, range] : table->keys) {
            auto [it, fresh] = owner.emplace(key, &table->game);
            if (!fresh)
                throw std::invalid_argument("preference key \"" + key + "\" is named by both " + *it->second + " and " +
                                            table->game);
            merged.Set(key, range);
        }
    }
    return merged;
}

GameList::GameList(eng::Engine& engine, std::filesystem::path assets)
    : engine_(engine), assets_(std::move(assets)), entries_(std::make_shared<std::vector<HomeEntry>>()) {}

void GameList::AddHomeEntry(HomeEntry entry) {
    // Thrown before the push, so a refused entry leaves the list as it was.
    if (entry.scene.empty() || entry.name.empty())
        throw std::invalid_argument("home entry \"" + entry.title + "\": it needs a scene and a name");
    entries_->push_back(std::move(entry));
}
