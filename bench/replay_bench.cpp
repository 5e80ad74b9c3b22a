// Replays played back headless, one row per scene (BM_Replay/<scene>): steps a second and replays
// verified a second on one core (what a server pays to prove a score: a fresh engine and the
// games registered for each), and what a minute of play costs in a file, as the players recorded
// it and with their touches on the eighth-pixel grid every front end puts a person's touches on.
#include <benchmark/benchmark.h>

#include <optional>

#include "GameRig.h"
#include "Quick.h"
#include "app/Replays.h"
#include "engine/core/Replay.h"
#include "engine/core/ReplayRecorder.h"

namespace {

constexpr int kGamesPerScene = 4;

// A few games of the scene, autoplayed, as their replays (each cut to its own game: the scene
// is loaded again before the next one, so a replay holds one game).
std::vector<eng::Replay> Record(const std::string& scene) {
    eng::PlayerOptions options;
    options.seed = 5;
    bench::AutoplayedGame game(options, scene);
    std::optional<eng::Replay> done;
    eng::ReplayRecorder recorder(*game.engine, app::ReplayBuildId(), [&done](const eng::Replay& r) { done = r; });
    game.engine->LoadSceneNow(scene);
    std::vector<eng::Replay> out;
    for (long frame = 0; frame < 30L * 60 * 30 && static_cast<int>(out.size()) < kGamesPerScene; ++frame) {
        game.Step();
        if (!done) continue;
        out.push_back(*done);
        done.reset();
        game.engine->LoadScene(scene);
    }
    return out;
}

double BytesPerMinute(const std::vector<eng::Replay>& replays, bool onGrid) {
    double bytes = 0, steps = 0;
    for (eng::Replay r : replays) {
        if (onGrid)
            for (eng::ReplayInput& in : r.inputs) {
                in.event.x = eng::ReplayPosition(in.event.x);
                in.event.y = eng::ReplayPosition(in.event.y);
            }
        bytes += static_cast<double>(eng::EncodeReplay(r).size());
        steps += r.endStep - r.firstStep;
    }
    return steps > 0 ? bytes / (steps / (30.0 * 60.0)) : 0;
}

void ReplayPlayback(benchmark::State& state, const std::string& scene) {
    const std::vector<eng::Replay> replays = Record(scene);
    if (replays.empty()) {
        state.SkipWithError("no game ended");
        return;
    }
    double steps = 0, verified = 0, differing = 0;
    for (auto _ : state) {
        for (const eng::Replay& r : replays) {
            const app::ReplayCheck check = app::CheckReplay(r, {});
            steps += static_cast<double>(check.steps);
            (check.matched ? verified : differing) += 1;
        }
    }
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["verified_per_s"] = benchmark::Counter(verified, benchmark::Counter::kIsRate);
    state.counters["differing"] = differing;
    state.counters["bytes_per_min"] = BytesPerMinute(replays, false);
    state.counters["bytes_per_min_grid"] = BytesPerMinute(replays, true);
}

}  // namespace

namespace bench {

void RegisterReplayBenchmarks() {
    eng::Engine engine;
    app::RegisterAllGames(engine, app::DefaultAssetDir());
    for (const std::string& scene : engine.PlayedScenes())
        benchmark::RegisterBenchmark(("BM_Replay/" + scene).c_str(),
                                     [scene](benchmark::State& state) { ReplayPlayback(state, scene); })
            ->MinTime(Quick() ? 0.3 : 2.0)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
