// Long runs of every scene that has a registered player: the players play game after game
// headless, scene after scene in turn, while everything that would be a fault is counted (the
// players' own checks, error lines of the log, exceptions out of a frame) and the resident
// memory is sampled. The soak test runs a short one; bench/soak a long one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/stackrise/AutoPlayer.h"
#include "app/ProcessStatus.h"

namespace app {

struct SoakOptions {
    long games = 40;
    // The players' mode; one a player does not know leaves it at its first.
    std::string mode = "mixed";
    std::uint64_t seed = 1;
    // The scenes played in turn; empty: every scene with a player, as registered.
    std::vector<std::string> scenes;
    // Go on to the next scene after this many games (0: stay).
    long gamesPerScene = 25;
    // Where the store lives; empty keeps it in memory.
    std::string dataDir;
    // The content folder; empty: the default one.
    std::string assets;
    // A run that plays no game in this many frames has stalled past the player's own
    // recovery: it stops with a fault.
    long framesPerGameLimit = 60 * 30 * 60;
    // Every game is recorded as a replay, played back in an engine of its own and its end
    // compared with the game's: the same state dump, or a fault.
    bool checkReplays = false;
    std::function<void(const std::string& scene, const std::string& line)> onGame;
    std::function<void(long games, const MemoryStatus&)> onProgress;  // every progressEvery games
    long progressEvery = 1000;
};

struct SoakResult {
    long games = 0;
    long frames = 0;
    int faults = 0;
    std::vector<std::string> faultLines;  // the first few, for the report
    long replaysChecked = 0;
    long replayDifferences = 0;
    long replayBytes = 0, replaySteps = 0;  // of the games themselves (from their first step)
    MemoryStatus atStart;                 // once every scene has been played (first game of the last)
    MemoryStatus atEnd;
    double seconds = 0;
    // Growth of the resident set from the start to the end, in percent.
    double ResidentGrowthPercent() const;
};

SoakResult RunSoak(const SoakOptions& options);

}  // namespace app
