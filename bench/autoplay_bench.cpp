// Headless simulation speed: frames per second of an autoplayed game of the rising and the
// static mode, the autoplayer's own work included, as one core runs it. The target is at
// least 20,000 frames per second for the rising mode, a 10-minute game in under a second.
#include <benchmark/benchmark.h>

#include "GameRig.h"
#include "Quick.h"

namespace {

void AutoplayFrames(benchmark::State& state, app::AutoMode mode) {
    app::AutoPlayerOptions options;
    options.mode = mode;
    options.seed = 11;
    bench::AutoplayedGame game(options);
    for (auto _ : state) game.Step();
    const app::AutoPlayer& player = *game.player;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["games"] = player.gamesPlayed();
    state.counters["faults"] = player.faults();
}

void BM_AutoplayRising(benchmark::State& state) { AutoplayFrames(state, app::AutoMode::Rising); }
void BM_AutoplayStatic(benchmark::State& state) { AutoplayFrames(state, app::AutoMode::Static); }
BENCHMARK(BM_AutoplayRising)->MinTime(bench::Quick() ? 0.5 : 3.0);
BENCHMARK(BM_AutoplayStatic)->MinTime(bench::Quick() ? 0.5 : 3.0);

}  // namespace
