/*
 * Joins a list of games to the engine: their stored-key tables are merged into one set of ranges,
 * and their registration functions run against one GameList.
 */
#include "app/Games.h"

#include <system_error>

#include "app/TestScene.h"
#include "engine/core/Engine.h"
#include "engine/prefs/KeyRanges.h"
#include "game/common/GameList.h"
#include "game/common/PrefKeys.h"

namespace app {

eng::KeyRanges KeyRangesOf(const std::vector<ListedGame>& games) {
    std::vector<const KeyTable*> tables{&PrefKeys::SharedKeys()};
    for (const ListedGame& g : games) tables.push_back(&g.keys());
    return MergeKeyTables(tables);
}

const eng::KeyRanges& GameKeyRanges() {
    // Merged on the first call and kept for the rest of the run, so callers may hold the
    // reference.
    static const eng::KeyRanges ranges = KeyRangesOf(ListedGames());
    return ranges;
}

void RegisterListedGames(eng::Engine& engine, const std::filesystem::path& assets, const std::vector<ListedGame>& games) {
    // A key named twice stops the start even where no store file is opened.
    KeyRangesOf(games);
    GameList list(engine, assets);
    for (const ListedGame& g : games) g.registerGame(list);
    engine.RegisterScene(kTestSceneName, BuildTestScene);
}

void RegisterAllGames(eng::Engine& engine, const std::filesystem::path& assets) {
    RegisterListedGames(engine, assets, ListedGames());
}

std::filesystem::path DefaultAssetDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / "assets";
        // With the error code passed in, a missing folder gives false rather than an exception,
        // and the path set at build time is used.
        if (std::filesystem::is_directory(beside, ec)) return beside;
    }
    return STACKRISE_ASSET_DIR;
}

}  // namespace app
