// Long runs of the block-shape puzzle: the autoplayer plays game after game headless, in
// both scenes of the puzzle in turn, while everything that would be a fault is counted (the
// player's own checks, error lines of the log, exceptions out of a frame) and the resident
// memory is sampled. The soak test runs a short one; bench/soak a long one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/ProcessStatus.h"

namespace app {

struct SoakOptions {
    long games = 40;
    AutoMode mode = AutoMode::Mixed;
    std::uint64_t seed = 1;
    // Switch between "Stackrise" and "BlockCutErase" after this many games (0: stay).
    long gamesPerScene = 25;
    // Where the store lives; empty keeps it in memory.
    std::string dataDir;
    // A run that plays no game in this many frames has stalled past the player's own
    // recovery: it stops with a fault.
    long framesPerGameLimit = 60 * 30 * 60;
    std::function<void(const GameRecord&)> onGame;
    std::function<void(long games, const MemoryStatus&)> onProgress;  // every progressEvery games
    long progressEvery = 1000;
};

struct SoakResult {
    long games = 0;
    long frames = 0;
    int faults = 0;
    std::vector<std::string> faultLines;  // the first few, for the report
    MemoryStatus atStart;                 // once the first game is over
    MemoryStatus atEnd;
    double seconds = 0;
    // Growth of the resident set from the start to the end, in percent.
    double ResidentGrowthPercent() const;
};

SoakResult RunSoak(const SoakOptions& options);

}  // namespace app
