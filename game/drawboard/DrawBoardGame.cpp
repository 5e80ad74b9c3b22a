/*
 * Registers the drawing board with the app: two scenes from one builder called with a different
 * flag, the looks they use, an autoplayer for each scene and a home screen badge that leads to the
 * placing scene. A scene and its player are tied by the scene name, and a player accepts one mode,
 * "place" or "draw".
 */
#include "game/drawboard/DrawBoardGame.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "game/common/GameList.h"
#include "game/common/SceneUi.h"
#include "game/drawboard/DrawBoardLooks.h"
#include "game/drawboard/DrawBoardPlayer.h"
#include "game/drawboard/DrawBoardScene.h"

namespace {

std::shared_ptr<eng::PlayerEntry> PlayerFor(const char* mode) {
    auto entry = std::make_shared<eng::PlayerEntry>();
    entry->modes = {mode};
    // The lambda keeps the bare pointer, so mode must outlive the entry, as the literals passed
    // below do. An empty requested mode is accepted.
    entry->make = [mode](eng::Engine& e, const eng::PlayerOptions& po) -> std::unique_ptr<eng::Player> {
        if (!po.mode.empty() && po.mode != mode)
            throw std::invalid_argument("the drawing board's autoplayer here has no mode '" + po.mode + "'");
        drawboard::PlayerOptions o;
        o.seed = po.seed;
        o.thinkFrames = po.thinkFrames;
        return std::make_unique<drawboard::DrawBoardPlayer>(e, o);
    };
    return entry;
}

}  // namespace

void RegisterDrawBoardGame(GameList& games) {
    eng::Engine& engine = games.engine();
    engine.RegisterScene(kDrawBoardSceneName, [](eng::Scene& s) { BuildDrawBoardScene(s, false); });
    engine.RegisterScene(kDrawOnlySceneName, [](eng::Scene& s) { BuildDrawBoardScene(s, true); });
    RegisterDrawBoardLooks(engine.content());
    engine.RegisterPlayer(kDrawBoardSceneName, PlayerFor("place"));
    engine.RegisterPlayer(kDrawOnlySceneName, PlayerFor("draw"));

    HomeEntry entry;
    entry.scene = kDrawBoardSceneName;
    entry.name = "DrawBoard";
    entry.title = "DRAW";
    entry.icon = "cube";
    entry.iconColor = palette::kMenuDay;
    games.AddHomeEntry(std::move(entry));
}
