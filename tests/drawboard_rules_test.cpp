// The drawing board's pure rules: the points of a placed shape and the draws of the initial
// scatter, which must reach every free tile and stop when the tiles run out.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "game/drawboard/DrawRules.h"

namespace {

TEST(DrawRules, APlacedShapeAddsOneThenTwoThenThreeForEachCube) {
    struct Case {
        int before, cubes, score, scoreAdd;
    };
    const Case cases[] = {{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 2, 3, 2}, {3, 2, 6, 2},
                          {0, 4, 10, 4}, {0, 5, 15, 5}, {10, 3, 16, 3}};
    for (const Case& c : cases) {
        const DrawRules::Placement p = DrawRules::Place(c.before, c.cubes);
        EXPECT_EQ(p.Score, c.score) << c.before << " + " << c.cubes << " cubes";
        EXPECT_EQ(p.ScoreAdd, c.scoreAdd) << c.before << " + " << c.cubes << " cubes";
    }
}

TEST(DrawRules, TheScatterStaysInsideTheShrinkingListAndStopsWhenItIsEmpty) {
    struct Case {
        int freeTiles, cubes, picks;
    };
    const Case cases[] = {{48, 6, 6}, {6, 6, 6}, {3, 5, 3}, {0, 4, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            eng::Random rng(seed);
            const std::vector<int> picks = DrawRules::ScatterPicks(rng, c.freeTiles, c.cubes);
            ASSERT_EQ(static_cast<int>(picks.size()), c.picks) << c.freeTiles << " tiles, " << c.cubes << " cubes";
            for (std::size_t i = 0; i < picks.size(); ++i) {
                EXPECT_GE(picks[i], 0);
                EXPECT_LT(picks[i], c.freeTiles - static_cast<int>(i));
            }
        }
    }
}

TEST(DrawRules, TheScatterDrawsTheLastFreeTileToo) {
    // Each index of a short list comes up for some seed, the last one included.
    for (int freeTiles : {2, 3, 48}) {
        std::set<int> seen;
        for (std::uint64_t seed = 1; seed <= 2000 && static_cast<int>(seen.size()) < freeTiles; ++seed) {
            eng::Random rng(seed);
            seen.insert(DrawRules::ScatterPicks(rng, freeTiles, 1).front());
        }
        EXPECT_EQ(static_cast<int>(seen.size()), freeTiles) << freeTiles << " free tiles";
        EXPECT_TRUE(seen.count(freeTiles - 1)) << freeTiles << " free tiles";
    }
}

}  // namespace
