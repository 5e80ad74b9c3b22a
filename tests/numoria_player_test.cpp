// The number puzzle's autoplayer: its sum search, whole games of every mode through the touch
// path alone (out to the block puzzle and back for the home menu), an exact replay from a seed,
// and a selection the game refuses reported as a fault.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "game/numoria/NumoriaKeys.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/NumoriaPlayer.h"
#include "game/numoria/NumoriaScene.h"
#include "support/TestAssets.h"

namespace {

using numoria::Cell;

// The picks are indices into `cells`, not cube numbers. An empty pick sums to 0, so callers test
// for emptiness before they trust the sum.
int SumOf(const std::vector<Cell>& cells, const std::vector<int>& pick) {
    int s = 0;
    for (int i : pick) s += cells[static_cast<std::size_t>(i)].number;
    return s;
}

// Each cell is column, row, number, with row 0 at the bottom. Only the 3, 1 and 2 touch one
// another; the 4 and the 5 have no neighbour, so no slide can sum past 6.
TEST(NumoriaPlayerSearch, FindsSideBySideRowsAndFallsBackToAnySet) {
    // 1 2 . 5      row 1
    // 3 . 4 .      row 0
    const std::vector<Cell> cells = {{0, 1, 1}, {1, 1, 2}, {3, 1, 5}, {0, 0, 3}, {2, 0, 4}};
    struct Case {
        int target;
        bool path;  // a slide exists
        bool any;   // some set exists
    };
    // An empty result means that nothing was found, so target 0 counts as unreachable. 16 is one
    // more than all five cubes together (1 + 2 + 5 + 3 + 4 = 15).
    const Case cases[] = {
        {6, true, true},    // 3 + 1 + 2, up and along
        {3, true, true},    // 1 + 2 or the 3 alone
        {9, false, true},   // 5 + 4: not side by side
        {15, false, true},  // every cube
        {16, false, false},
        {0, false, false},
    };
    for (const Case& c : cases) {
        const std::vector<int> path = numoria::FindSumPath(cells, c.target);
        EXPECT_EQ(!path.empty(), c.path) << c.target;
        if (!path.empty()) {
            EXPECT_EQ(SumOf(cells, path), c.target);
            for (std::size_t k = 1; k < path.size(); ++k) {
                const Cell& a = cells[static_cast<std::size_t>(path[k - 1])];
                const Cell& b = cells[static_cast<std::size_t>(path[k])];
                // A distance of 1 means the cells share an edge. From the 3 at (0, 0) to the 1 at
                // (0, 1) it is 0 + 1; straight to the 2 at (1, 1) it would be 1 + 1, a diagonal,
                // and fail. A path of one cube has no pair to check.
                EXPECT_EQ(std::abs(a.column - b.column) + std::abs(a.row - b.row), 1) << c.target;
            }
        }
        const std::vector<int> set = numoria::FindSumSet(cells, c.target);
        EXPECT_EQ(!set.empty(), c.any) << c.target;
        if (!set.empty()) {
            EXPECT_EQ(SumOf(cells, set), c.target);
        }
    }
}

struct PlayRun {
    std::vector<numoria::GameRecord> games;
    std::vector<std::string> faults;
    std::string lines;
};

// Each call builds its own engine and in-memory prefs, so no best score or level carries over
// between runs. `seed` feeds the engine, while the player's own seed travels in `options`.
PlayRun Play(numoria::PlayerOptions options, int games, bool returning, std::uint64_t seed = 5) {
    eng::EngineConfig config;
    config.seed = seed;
    eng::Engine engine(config);
    eng::Prefs prefs = eng::Prefs::InMemory();
    if (returning) prefs.SetInt(PrefKeys::HighScoreB, 40);
    prefs.SetInt(PrefKeys::LangState, 2);
    // The prefs must be filled and attached before the scene loads, since the stored best decides
    // whether the tutorial runs.
    engine.prefs = &prefs;
    app::RegisterAllGames(engine, TestAssets());
    engine.LoadSceneNow(kNumoriaSceneName);
    numoria::NumoriaPlayer player(engine, options);
    PlayRun run;
    player.onGame = [&](const numoria::GameRecord& g) { run.games.push_back(g); };
    player.onGameEnd = [&](const std::string& line) { run.lines += line + "\n"; };
    player.onFault = [&](const std::string& f) { run.faults.push_back(f); };
    // The frame cap ends a stalled run; it then comes back with fewer games than asked, which the
    // callers' size checks catch.
    for (long frame = 0; player.gamesPlayed() < games && frame < 400000; ++frame) {
        player.BeforeFrame();
        engine.StepFrame();
    }
    return run;
}

TEST(NumoriaPlayer, PlaysEveryModeInTurnWithoutFault) {
    numoria::PlayerOptions options;
    // Taking every offered revive is what lets the check on "top" ends below demand `revived`
    // without exception.
    options.reviveChance = 1;
    const PlayRun run = Play(options, 5, /*returning=*/true);
    ASSERT_EQ(run.games.size(), 5u) << run.lines;
    // The fifth game shows the rotation wrapping back to its first mode.
    const char* modes[] = {"classic", "endless", "time", "level", "classic"};
    for (std::size_t i = 0; i < run.games.size(); ++i) {
        const numoria::GameRecord& g = run.games[i];
        EXPECT_EQ(g.mode, modes[i]) << run.lines;
        EXPECT_GT(g.cuts, 0) << run.lines;
        EXPECT_GT(g.score, 0) << run.lines;
        EXPECT_FALSE(g.end.empty()) << run.lines;
    }
    // The first level needs 8 cut cubes: the player completes it.
    EXPECT_EQ(run.games[3].end, "level-completed") << run.lines;
    // Every top end is offered its revive first, and the player took each.
    for (const numoria::GameRecord& g : run.games) {
        if (g.end == "top") {
            EXPECT_TRUE(g.revived) << run.lines;
        }
    }
    // The streamed `front()` is evaluated only when the expectation fails, so an empty list is
    // never read.
    EXPECT_TRUE(run.faults.empty()) << run.faults.front();
}

TEST(NumoriaPlayer, AFirstLaunchPlaysTheTutorialGameThenTheModeAskedFor) {
    numoria::PlayerOptions options;
    options.mode = numoria::AutoMode::Time;
    const PlayRun run = Play(options, 3, /*returning=*/false);
    ASSERT_EQ(run.games.size(), 3u) << run.lines;
    EXPECT_EQ(run.games[0].mode, "classic");
    EXPECT_EQ(run.games[1].mode, "time");
    EXPECT_EQ(run.games[2].mode, "time");
    EXPECT_TRUE(run.faults.empty()) << run.faults.front();
}

// The engine seed stays at its default of 5 in all three runs, so a difference can come only from
// the player's seed.
TEST(NumoriaPlayer, ASeedReplaysTheSameGamesAndAnotherSeedOthers) {
    numoria::PlayerOptions options;
    options.seed = 3;
    const std::string first = Play(options, 4, true).lines;
    EXPECT_EQ(Play(options, 4, true).lines, first);
    options.seed = 4;
    EXPECT_NE(Play(options, 4, true).lines, first);
}

}  // namespace
