// The real game for the whole-program benchmarks: the "Stackrise" scene on the offscreen GL
// surface at 540 x 960, a returning player (the home screen, then a rising game at stage 3
// with no tutorial) played by the autoplayer, who looks at the board for a moment between
// moves as a person would.
#pragma once
#include <cstdlib>
#include <memory>

#include "app/AutoPlayer.h"
#include "app/Host.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/prefs/PrefKeys.h"
#include "platform/Platform.h"

namespace bench {

// 540 x 960 offscreen GL surface, as the game's window would be.
inline std::unique_ptr<plat::Platform> OffscreenPlatform() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    plat::PlatformConfig config;
    config.headless = true;
    config.needGl = true;
    return plat::CreatePlatform(config);
}

// A returning player's game, headless: the home screen, then the mode the options pick,
// played by the autoplayer.
struct AutoplayedGame {
    eng::Prefs prefs = eng::Prefs::InMemory();
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::AutoPlayer> player;

    explicit AutoplayedGame(const app::AutoPlayerOptions& options) {
        prefs.SetInt(PrefKeys::Stage, 2);
        prefs.SetInt(PrefKeys::HighScoreSt, 10);
        engine = std::make_unique<eng::Engine>();
        engine->prefs = &prefs;
        app::RegisterAllScenes(*engine);
        engine->LoadSceneNow("Stackrise");
        player = std::make_unique<app::AutoPlayer>(*engine, options);
    }

    void Step() {
        player->BeforeFrame();
        engine->StepFrame();
    }
};

// The same game drawn: a rising game at stage 3 with no tutorial, on the offscreen surface.
struct GameRig {
    std::unique_ptr<plat::Platform> platform = OffscreenPlatform();
    std::unique_ptr<eng::Renderer> renderer = std::make_unique<eng::Renderer>(*platform);
    AutoplayedGame game{Options()};

    explicit GameRig(int warmupFrames = 150) {
        for (int i = 0; i < warmupFrames; ++i) Step();
    }

    void Step() { game.Step(); }
    eng::Engine& engine() { return *game.engine; }
    app::AutoPlayer& player() { return *game.player; }

private:
    static app::AutoPlayerOptions Options() {
        app::AutoPlayerOptions options;
        options.seed = 7;
        // A person looks at the board for a moment between moves.
        options.thinkFrames = 30;
        return options;
    }
};

}  // namespace bench
