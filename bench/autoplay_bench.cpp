// Headless simulation speed: frames per second of an autoplayed game, one row for every mode
// of every registered player (BM_Autoplay/<scene>/<mode>), the player's own work included, as
// one core runs it. The block puzzle's target is at least 20,000 frames per second for the
// rising mode, a 10-minute game in under a second.
#include <benchmark/benchmark.h>

#include "GameRig.h"
#include "Quick.h"

namespace {

void AutoplayFrames(benchmark::State& state, const bench::PlayedMode& played) {
    eng::PlayerOptions options;
    options.mode = played.mode;
    options.seed = 11;
    bench::AutoplayedGame game(options, played.scene);
    for (auto _ : state) game.Step();
    const eng::Player& player = *game.player;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["games"] = player.gamesPlayed();
    state.counters["faults"] = player.faults();
}

}  // namespace

namespace bench {

void RegisterAutoplayBenchmarks() {
    for (const PlayedMode& played : PlayedModes()) {
        benchmark::RegisterBenchmark(("BM_Autoplay/" + played.scene + "/" + played.mode).c_str(),
                                     [played](benchmark::State& state) { AutoplayFrames(state, played); })
            ->MinTime(Quick() ? 0.5 : 3.0);
    }
}

}  // namespace bench
