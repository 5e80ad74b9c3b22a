/*
 * Hands the engine and the game list callbacks that run later: the scene build, the autoplayer's
 * construction and the card's best-score text.
 */
#include "game/numoria/NumoriaGame.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "game/common/GameList.h"
#include "game/common/PrefKeys.h"
#include "game/numoria/NumoriaLooks.h"
#include "game/numoria/NumoriaPlayer.h"
#include "game/numoria/NumoriaScene.h"

void RegisterNumoriaGame(GameList& games) {
    eng::Engine& engine = games.engine();
    // Every build of the scene shares the mark its self-reload sets.
    auto reloadMark = std::make_shared<bool>(false);
    // The lambda keeps its own share of the mark, so the flag outlives this call and carries over
    // from one scene build to the next.
    engine.RegisterScene(kNumoriaSceneName, [reloadMark](eng::Scene& s) { BuildNumoriaScene(s, reloadMark); });
    RegisterNumoriaLooks(engine.content());

    auto player = std::make_shared<eng::PlayerEntry>();
    player->modes.assign(numoria::kAutoModes.begin(), numoria::kAutoModes.end());
    player->make = [](eng::Engine& e, const eng::PlayerOptions& po) -> std::unique_ptr<eng::Player> {
        numoria::PlayerOptions o;
        // An empty mode falls back to the first listed name, "mixed"; "time" gives AutoMode::Time,
        // and an unknown name gives no value and throws below.
        const auto mode = numoria::ParseAutoMode(po.mode.empty() ? std::string_view(numoria::kAutoModes.front())
                                                                 : std::string_view(po.mode));
        if (!mode) throw std::invalid_argument("the number puzzle's autoplayer has no mode '" + po.mode + "'");
        // Only these three options come from the caller; the chances and the stall limit keep
        // their PlayerOptions defaults.
        o.mode = *mode;
        o.seed = po.seed;
        o.thinkFrames = po.thinkFrames;
        return std::make_unique<numoria::NumoriaPlayer>(e, o);
    };
    engine.RegisterPlayer(kNumoriaSceneName, player);

    HomeEntry entry;
    entry.scene = kNumoriaSceneName;
    entry.name = "MathLevel";
    entry.title = "NUMBERS";
    entry.spot = HomeSpot::Card;
    entry.bestName = "highSMathTxt";
    // Reads the stored score at each call; 120 gives "Best" with 120 on the line under it.
    entry.best = [](const eng::Prefs& prefs) { return "Best\n" + std::to_string(prefs.GetInt(PrefKeys::HighScoreB)); };
    games.AddHomeEntry(std::move(entry));
}
