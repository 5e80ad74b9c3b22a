// What a still screen and the headless step cost.
//
// BM_StillScreen/<scene>/1: a puzzle's first screen for a returning player (the block
// puzzle's home screen), left alone in free play, run by the window's frame loop on a clock
// of its own (a sleep passes at once). Counters per second of that clock: the frames the loop
// ran and the CPU they took; every other frame was slept through. Only due timers may wake
// it. /0 is the reference in the same run: the same loop stepping every frame, as it did
// before a still screen slept.
//
// BM_HeadlessStep/<scene>/<mode>: frames a second of every puzzle scene headless, played by
// its registered player, one core (the scenes that share a player with another included).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "GameRig.h"
#include "Quick.h"
#include "app/FrameLoop.h"
#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "platform/Platform.h"

namespace {

class OwnClock final : public plat::Platform {
public:
    double clock = 0;
    void PollEvents(std::vector<plat::InputEvent>&) override {}
    void Present() override {}
    int DrawableWidth() const override { return 540; }
    int DrawableHeight() const override { return 960; }
    bool HasGl() const override { return false; }
    void* GetGlProc(const char*) const override { return nullptr; }
    unsigned int FramebufferId() const override { return 0; }
    double Now() const override { return clock; }
    void Sleep(double s) override { clock += s; }
    void WaitForEvent(double s) override { clock += s; }
    void ToggleFullscreen() override {}
    std::string SystemLanguage() const override { return "en"; }
    bool OpenUrl(const std::string&) override { return false; }
};

double CpuSeconds() { return bench::ProcessCpuMs() / 1000; }

void StillScreen(benchmark::State& state, const std::string& scene, bool sleep) {
    eng::Prefs prefs = eng::Prefs::InMemory();
    prefs.SetInt(PrefKeys::Stage, 1);
    eng::Engine engine(eng::EngineConfig{.seed = 1, .fixedStep = false});
    engine.prefs = &prefs;
    app::RegisterAllGames(engine, app::DefaultAssetDir());
    engine.LoadSceneNow(scene);
    OwnClock platform;
    app::FrameLoop loop(platform, engine, nullptr, /*paced=*/true);
    loop.sleepWhenStill = sleep;
    // The start's own work (fades in, the first waits) is over after a few seconds.
    while (platform.clock < 5) loop.RunFrame();
    const double clock0 = platform.clock, cpu0 = CpuSeconds();
    const long frames0 = loop.framesRun();
    long run = 0;
    for (auto _ : state) {
        loop.RunFrame();
        ++run;
    }
    const double seconds = platform.clock - clock0;
    state.counters["frames_run_per_s"] = static_cast<double>(run) / seconds;
    state.counters["frames_passed_per_s"] = static_cast<double>(loop.framesRun() - frames0) / seconds;
    state.counters["cpu_ms_per_s"] = (CpuSeconds() - cpu0) * 1000.0 / seconds;
}

void HeadlessStep(benchmark::State& state, const std::string& scene, const std::string& mode) {
    eng::PlayerOptions options;
    options.mode = mode;
    options.seed = 11;
    bench::AutoplayedGame game(options, scene);
    for (auto _ : state) game.Step();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faults"] = game.player->faults();
}

}  // namespace

namespace bench {

void RegisterHeadlessStepBenchmarks() {
    for (const char* scene : {"Stackrise", "Numoria", "DrawBoard"})
        for (const bool sleep : {false, true})
            benchmark::RegisterBenchmark(("BM_StillScreen/" + std::string(scene) + (sleep ? "/1" : "/0")).c_str(),
                                         [scene, sleep](benchmark::State& s) { StillScreen(s, scene, sleep); })
                ->MinTime(0.5);
    eng::Engine engine;
    app::RegisterAllGames(engine, app::DefaultAssetDir());
    for (const std::string& scene : engine.PlayedScenes()) {
        if (scene == "BallCourse") continue;  // not a puzzle: its step is the physics world's
        for (const std::string& mode : engine.PlayerFor(scene)->modes)
            benchmark::RegisterBenchmark(("BM_HeadlessStep/" + scene + "/" + mode).c_str(),
                                         [scene, mode](benchmark::State& s) { HeadlessStep(s, scene, mode); })
                ->MinTime(Quick() ? 0.5 : 2.0);
    }
}

}  // namespace bench
