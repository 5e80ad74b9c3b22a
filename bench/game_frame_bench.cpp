// What drawing costs in the real game: the "Stackrise" scene with a rising-mode game in
// progress (the autoplayer playing it) at 540 x 960 on the offscreen GL surface, against an
// empty frame (clear and present only) drawn in the same loop, so machine noise hits both
// alike. Each frame waits for GL to finish; the time is the process's CPU time, the software
// rasteriser's threads included. Run with LP_NUM_THREADS=1 for the one-core figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Host.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/prefs/PrefKeys.h"
#include "platform/Platform.h"

namespace {

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + ts.tv_nsec * 1e-6;
}

struct Figures {
    double mean = 0, p99 = 0;
};

Figures Summarise(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) return f;
    f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    f.p99 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
    return f;
}

struct GameRig {
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    eng::Prefs prefs = eng::Prefs::InMemory();
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::AutoPlayer> player;

    GameRig() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        plat::PlatformConfig config;
        config.headless = true;
        config.needGl = true;
        platform = plat::CreatePlatform(config);
        renderer = std::make_unique<eng::Renderer>(*platform);
        // A returning player: the home screen, then a rising game at stage 3 with no tutorial.
        prefs.SetInt(PrefKeys::Stage, 2);
        prefs.SetInt(PrefKeys::HighScoreSt, 10);
        engine = std::make_unique<eng::Engine>();
        engine->prefs = &prefs;
        app::RegisterAllScenes(*engine);
        engine->LoadSceneNow("Stackrise");
        app::AutoPlayerOptions options;
        options.seed = 7;
        player = std::make_unique<app::AutoPlayer>(*engine, options);
        for (int i = 0; i < 150; ++i) Step();
    }

    void Step() {
        player->BeforeFrame();
        engine->StepFrame();
    }
};

void BM_GameFrameAgainstEmptyFrame(benchmark::State& state) {
    GameRig rig;
    std::vector<double> game, empty, gameWall, emptyWall;
    game.reserve(4096);
    empty.reserve(4096);
    for (auto _ : state) {
        rig.Step();
        double c0 = CpuMs();
        rig.renderer->RenderEmpty(eng::Color::Rgb255(24, 54, 108));
        rig.platform->Present();
        rig.renderer->Finish();
        double c1 = CpuMs();
        rig.renderer->Render(*rig.engine->activeScene());
        rig.platform->Present();
        rig.renderer->Finish();
        double c2 = CpuMs();
        empty.push_back(c1 - c0);
        game.push_back(c2 - c1);
    }
    const Figures g = Summarise(game), e = Summarise(empty);
    state.counters["game_ms"] = g.mean;
    state.counters["game_p99_ms"] = g.p99;
    state.counters["empty_ms"] = e.mean;
    state.counters["empty_p99_ms"] = e.p99;
    state.counters["ratio"] = e.mean > 0 ? g.mean / e.mean : 0;
    state.counters["games"] = rig.player->gamesPlayed();
    state.counters["draw_calls"] = rig.renderer->lastDrawCalls();
}
BENCHMARK(BM_GameFrameAgainstEmptyFrame)->Unit(benchmark::kMillisecond)->Iterations(600)->UseRealTime();

}  // namespace
