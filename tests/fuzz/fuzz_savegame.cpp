// Any bytes as a saved game. The last four are the checksum's place: the fuzzer writes the
// right one there too, so its edits reach the checks behind the checksum. A record is refused
// with one short reason, or it writes back as the same bytes and, taken up on a real board,
// goes into play with the board it holds; the game's own player then plays on from there,
// and nothing reaches out of bounds on the way.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Require.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/GameSave.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/common/GameList.h"
#include "game/stackrise/StackriseGame.h"

namespace {

struct Game {
    eng::Engine engine;
    eng::Prefs prefs = eng::Prefs::InMemory();
    std::vector<std::vector<eng::Vec3>> steps;
    std::vector<std::string> log;

    Game() {
        engine.prefs = &prefs;
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { log.emplace_back(line); });
        GameList games(engine, STACKRISE_ASSET_DIR);
        RegisterStackriseGame(games);
        Launch();
        for (const BlockParent* t : sc().PrefMinos) steps.push_back(t->diffs);
    }
    // A launch on the store as it stands: the scene reads the saved games as it starts.
    void Launch() {
        log.clear();
        Require(engine.LoadSceneNow("Stackrise"), "no scene", "Stackrise");
        engine.StepFrame();
    }
    template <class T>
    T& Find(const char* name) {
        eng::SceneObject* o = engine.activeScene()->Find(name);
        Require(o && o->GetComponent<T>(), "no component on", name);
        return *o->GetComponent<T>();
    }
    BoardManager& bm() { return Find<BoardManager>("BoardManager"); }
    ShapeChecker& sc() { return Find<ShapeChecker>("ShapeChecker"); }
};

Game& TheGame() {
    static Game game;
    return game;
}

void CheckRefusal(const std::string& why) {
    Require(!why.empty(), "refused without a reason", why);
    Require(why.find('\n') == std::string::npos && why.size() < 200, "not one short reason", why);
}

// What the board shows of each slot, as the record has it.
std::string Marks(const gamesave::SavedGame& g) {
    std::string out;
    for (const auto& column : g.board)
        for (const gamesave::Cube& k : column)
            out += static_cast<char>('0' + ((k.on ? 1 : 0) | (k.black ? 2 : 0) | (k.dbl ? 4 : 0) | (k.rowPow ? 8 : 0) |
                                            (k.columnPow ? 16 : 0) | (k.gravityPow ? 32 : 0)));
    return out;
}

std::string Marks(const BoardManager& bm) {
    std::string out;
    for (int c = 0; c < BoardManager::kColumns; ++c)
        for (int r = 0; r < BoardManager::kRows; ++r) {
            const CubeMan* k = bm.CubeAt(c, r);
            out += static_cast<char>('0' + ((k->gameObject().activeSelf() ? 1 : 0) | (k->BlackBlock ? 2 : 0) |
                                            (k->DoubleBlock ? 4 : 0) | (k->rowPow ? 8 : 0) | (k->columnPow ? 16 : 0) |
                                            (k->gravityPow ? 32 : 0)));
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Game& game = TheGame();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    gamesave::SavedGame g;
    const std::string asIs = gamesave::Decode(input, game.steps, g);
    if (!asIs.empty()) CheckRefusal(asIs);
    if (size < 4) return 0;

    std::string record(input.substr(0, size - 4));
    const std::uint32_t sum = gamesave::Checksum(record);
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(sum >> (8 * i)));
    const std::string why = gamesave::Decode(record, game.steps, g);
    if (!why.empty()) {
        CheckRefusal(why);
        return 0;
    }
    Require(gamesave::Encode(g) == record, "does not write back as read", why);

    // Taken up as the player would: a launch offers it, its card's control goes on with it.
    const gamesave::Mode mode = g.mode();
    const std::string slot = gamesave::SlotName("Stackrise", mode);
    game.prefs.WriteRecord(slot, gamesave::kFormatVersion, record);
    game.Launch();
    Require(game.log.empty(), "a launch complained", game.log.empty() ? "" : game.log.front());
    Require(game.bm().SavedGameOf(mode).has_value(), "an accepted record is not offered", slot);
    Require(game.bm().ResumeGame(mode), "an offered game does not resume", slot);
    Require(Marks(game.bm()) == Marks(g), "the board is not the record's", Marks(g));
    // A few turns on: what the record set (height, counts, coins on their way, the tutorial)
    // is used again at the end of each. The player's own complaints are not the record's.
    eng::PlayerOptions po;
    po.mode = mode == gamesave::Mode::Static ? "static" : "rising";
    const std::unique_ptr<eng::Player> player = game.engine.PlayerFor("Stackrise")->make(game.engine, po);
    for (int frame = 0; frame < 240 && player->gamesPlayed() == 0; ++frame) {
        player->BeforeFrame();
        game.engine.StepFrame();
    }
    game.prefs.EraseRecord(slot);
    return 0;
}
