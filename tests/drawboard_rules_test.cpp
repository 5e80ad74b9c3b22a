// The drawing board's pure rules: the points of a placed shape and the draws of the initial
// scatter, which must reach every free tile and stop when the tiles run out.
#include <gtest/gtest.h>

#include <cmath>

#include <set>

#include "engine/core/Random.h"
#include "game/drawboard/DrawRules.h"

namespace {

// Checks the functions of DrawRules on plain values, with no scene or engine running. Scoring,
// drop checks and the number of scatter picks are compared with tables of expected results. The
// scatter is random, so its tests repeat it over many seeds, checking the range of each pick in
// one and the reach of the first pick in the other.
TEST(DrawRules, APlacedShapeAddsOneThenTwoThenThreeForEachCube) {
    struct Case {
        int before, cubes, score, scoreAdd;
    };
    // The nth cube adds n: from 3, two cubes give 3 + 1 + 2 = 6. ScoreAdd ends at the last amount
    // added, which is the cube count, not the total gained.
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
                // Each pick shortens the list by one, so with 6 free tiles the third pick, i = 2,
                // must be below 4.
                EXPECT_LT(picks[i], c.freeTiles - static_cast<int>(i));
            }
        }
    }
}

TEST(DrawRules, TheScatterDrawsTheLastFreeTileToo) {
    // Each index of a short list comes up for some seed, the last one included.
    for (int freeTiles : {2, 3, 48}) {
        std::set<int> seen;
        // The loop ends as soon as every index has been seen; the seed cap bounds it if one never
        // comes up.
        for (std::uint64_t seed = 1; seed <= 2000 && static_cast<int>(seen.size()) < freeTiles; ++seed) {
            eng::Random rng(seed);
            seen.insert(DrawRules::ScatterPicks(rng, freeTiles, 1).front());
        }
        EXPECT_EQ(static_cast<int>(seen.size()), freeTiles) << freeTiles << " free tiles";
        EXPECT_TRUE(seen.count(freeTiles - 1)) << freeTiles << " free tiles";
    }
}

TEST(DrawRules, ADropFitsOnlyWithEveryCubeOnTheBoardAndOnAFreeTile) {
    using DrawRules::Cell;
    using DrawRules::Drop;
    const std::vector<Cell> taken = {{2, 2}, {0, 7}};
    const struct {
        const char* what;
        std::vector<Cell> shape;
        Drop expected;
    } cases[] = {
        {"free tiles", {{0, 0}, {1, 0}}, Drop::Fits},
        {"the far corners", {{5, 7}, {5, 0}}, Drop::Fits},
        {"no cube at all", {}, Drop::Fits},
        {"beyond the right edge", {{5, 3}, {6, 3}}, Drop::OffBoard},
        {"below the near edge", {{1, -1}}, Drop::OffBoard},
        {"beyond the far edge", {{3, 8}}, Drop::OffBoard},
        {"one cube on a taken tile", {{1, 2}, {2, 2}}, Drop::Occupied},
        {"off the board and on a taken tile", {{0, 7}, {0, 8}}, Drop::OffBoard},
    };
    // On 6 by 8 tiles the last cell is {5, 7}. OffBoard outranks Occupied: {0, 7} is taken, yet
    // {0, 8} beside it decides the result.
    for (const auto& c : cases) EXPECT_EQ(DrawRules::CheckDrop(c.shape, taken, 6, 8), c.expected) << c.what;
}

TEST(DrawRules, APointerOverAWallNamesAWholeTileAndTheShakeEndsWhereItStarted) {
    // x and z go to the nearest whole number and y to 0. Column 6 lies past the last one, 5, so
    // the result is not clamped to the board.
    const eng::Vec3 over = DrawRules::WallDragPos({5.8f, 0.3f, 2.4f});
    EXPECT_EQ(over, eng::Vec3(6, 0, 2));
    EXPECT_EQ(DrawRules::ShakeOffset(0), 0.0f);
    EXPECT_EQ(DrawRules::ShakeOffset(DrawRules::kShakeSeconds), 0.0f);
    EXPECT_GT(std::abs(DrawRules::ShakeOffset(DrawRules::kShakeSeconds / 12)), 0.05f);
}

}  // namespace
