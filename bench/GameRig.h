// The real games for the whole-program benchmarks, played by their registered players. The
// frame-cost rig is the "Stackrise" scene on the offscreen GL surface at 540 x 960, a returning
// player (the home screen, then a rising game at stage 3 with no tutorial) whose player looks at
// the board for a moment between moves as a person would.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "platform/Platform.h"

namespace bench {

// The process's CPU time so far, every thread's, in milliseconds.
inline double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// A real window of the game's size; without a display the benchmark is skipped with the reason.
inline std::unique_ptr<plat::Platform> WindowOrSkip(benchmark::State& state) {
    try {
        plat::PlatformConfig config;
        return plat::CreatePlatform(config);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// 540 x 960 offscreen GL surface, as the game's window would be.
inline std::unique_ptr<plat::Platform> OffscreenPlatform() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    plat::PlatformConfig config;
    config.headless = true;
    config.needGl = true;
    return plat::CreatePlatform(config);
}

// A scene played by its registered player, headless, for a returning player's store.
struct AutoplayedGame {
    eng::Prefs prefs = eng::Prefs::InMemory();
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::Player> player;

    // stored: further keys of that player's store, written before the scene starts.
    explicit AutoplayedGame(const eng::PlayerOptions& options, const std::string& scene = "Stackrise",
                            const std::vector<std::pair<std::string, int>>& stored = {}) {
        prefs.SetInt(PrefKeys::Stage, 2);
        prefs.SetInt(PrefKeys::HighScoreSt, 10);
        for (const auto& [key, value] : stored) prefs.SetInt(key, value);
        engine = std::make_unique<eng::Engine>();
        engine->prefs = &prefs;
        app::RegisterAllGames(*engine, app::DefaultAssetDir());
        const auto entry = engine->PlayerFor(scene);
        if (!entry) throw std::runtime_error("scene " + scene + " has no autoplayer");
        engine->LoadSceneNow(scene);
        player = entry->make(*engine, options);
    }

    void Step() {
        player->BeforeFrame();
        engine->StepFrame();
    }
};

// One benchmark row per game and mode: the first scene of every registered player, each mode.
struct PlayedMode {
    std::string scene;
    std::string mode;
};
inline std::vector<PlayedMode> PlayedModes() {
    eng::Engine engine;
    app::RegisterAllGames(engine, app::DefaultAssetDir());
    std::vector<PlayedMode> list;
    std::vector<const eng::PlayerEntry*> seen;
    for (const std::string& scene : engine.PlayedScenes()) {
        const auto entry = engine.PlayerFor(scene);
        bool known = false;
        for (const eng::PlayerEntry* e : seen) known = known || e == entry.get();
        if (known) continue;
        seen.push_back(entry.get());
        for (const std::string& mode : entry->modes) list.push_back({scene, mode});
    }
    return list;
}

// The same puzzle drawn: a rising game at stage 3 with no tutorial, on the offscreen surface.
struct GameRig {
    std::unique_ptr<plat::Platform> platform = OffscreenPlatform();
    AutoplayedGame game{Options()};
    std::unique_ptr<eng::Renderer> renderer =
        std::make_unique<eng::Renderer>(*platform, eng::SpriteAtlas(game.engine->content().pictures()));

    explicit GameRig(int warmupFrames = 150) {
        for (int i = 0; i < warmupFrames; ++i) Step();
    }

    void Step() { game.Step(); }
    eng::Engine& engine() { return *game.engine; }
    eng::Player& player() { return *game.player; }

private:
    static eng::PlayerOptions Options() {
        eng::PlayerOptions options;
        options.seed = 7;
        // A person looks at the board for a moment between moves.
        options.thinkFrames = 30;
        return options;
    }
};

}  // namespace bench
