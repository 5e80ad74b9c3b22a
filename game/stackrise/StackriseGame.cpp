#include "game/stackrise/StackriseGame.h"

#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "game/common/GameList.h"
#include "game/stackrise/AutoPlayer.h"
#include "game/stackrise/StackriseLooks.h"
#include "game/stackrise/StackriseScene.h"

void RegisterStackriseGame(GameList& games) {
    eng::Engine& engine = games.engine();
    // The home screen is this game's: it lists the others' entries, so it has none of its own.
    RegisterStackriseScenes(engine, games.assets(), games.homeEntries());
    RegisterStackriseLooks(engine.content());

    auto player = std::make_shared<eng::PlayerEntry>();
    player->modes.assign(stackrise::kAutoModes.begin(), stackrise::kAutoModes.end());
    player->make = [](eng::Engine& e, const eng::PlayerOptions& po) -> std::unique_ptr<eng::Player> {
        stackrise::AutoPlayerOptions o;
        const auto mode = stackrise::ParseAutoMode(po.mode.empty() ? std::string_view(stackrise::kAutoModes.front()) : std::string_view(po.mode));
        if (!mode) throw std::invalid_argument("the block puzzle's autoplayer has no mode '" + po.mode + "'");
        o.mode = *mode;
        o.seed = po.seed;
        o.thinkFrames = po.thinkFrames;
        return std::make_unique<stackrise::AutoPlayer>(e, o);
    };
    // One player for both scenes: a soak that switches between them keeps playing.
    engine.RegisterPlayer(kStackriseSceneName, player);
    engine.RegisterPlayer(kBlockCutEraseSceneName, player);
}
