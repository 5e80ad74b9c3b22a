// The long soak: stackrise_soak --games 10000 plays that many autoplayed games headless (every
// scene with a registered player in turn) and
// reports games played, faults and the resident memory after the first game and at the end.
// Exit code 0 only with no fault and resident memory within 5 % of where it started.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/Soak.h"

int main(int argc, char** argv) {
    CLI::App cli{"stackrise_soak: many autoplayed games of every scene with a player, headless"};
    app::SoakOptions o;
    o.games = 10000;
    cli.add_option("--games", o.games, "games to play")->check(CLI::PositiveNumber)->capture_default_str();
    cli.add_option("--mode", o.mode, "the players' mode (block puzzle: rising, static or mixed)")->capture_default_str();
    cli.add_option("--seed", o.seed, "seed of the game and of the player")->capture_default_str();
    cli.add_option("--games-per-scene", o.gamesPerScene, "switch scenes after this many games (0: stay)")
        ->capture_default_str();
    cli.add_option("--scene", o.scenes, "play only this scene (repeat for more; default: every scene with a player)");
    cli.add_option("--data-dir", o.dataDir, "keep the store in this folder (default: in memory)");
    cli.add_flag("--check-replays", o.checkReplays,
                 "play every game back from its replay and compare the end (0 differences expected)");
    bool quiet = false;
    cli.add_flag("--quiet", quiet, "no progress lines");
    CLI11_PARSE(cli, argc, argv);
    if (!quiet) {
        o.progressEvery = std::max(1L, o.games / 10);
        o.onProgress = [](long games, const app::MemoryStatus& m) {
            std::printf("soak progress games=%ld resident_kb=%ld private_kb=%ld\n", games, m.residentKb, m.privateKb);
            std::fflush(stdout);
        };
    }
    const app::SoakResult r = app::RunSoak(o);
    for (const std::string& line : r.faultLines) std::printf("soak fault: %s\n", line.c_str());
    const double growth = r.ResidentGrowthPercent();
    std::printf("soak games=%ld faults=%d frames=%ld seconds=%.1f resident_start_kb=%ld resident_end_kb=%ld growth=%.1f%% "
                "private_start_kb=%ld private_end_kb=%ld peak_kb=%ld\n",
                r.games, r.faults, r.frames, r.seconds, r.atStart.residentKb, r.atEnd.residentKb, growth,
                r.atStart.privateKb, r.atEnd.privateKb, r.atEnd.peakResidentKb);
    if (o.checkReplays) {
        const double minutes = static_cast<double>(r.replaySteps) / (30.0 * 60.0);
        std::printf("soak replays checked=%ld differences=%ld bytes_per_minute=%.0f\n", r.replaysChecked,
                    r.replayDifferences, minutes > 0 ? static_cast<double>(r.replayBytes) / minutes : 0.0);
    }
    // Memory may grow with the replays kept for the check; growth is judged without them.
    return r.faults == 0 && (o.checkReplays || growth <= 5.0) ? 0 : 1;
}
