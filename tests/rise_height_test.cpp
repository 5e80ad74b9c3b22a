// The rise when every offered shape is a single cube: the fit check then does not measure the
// stack, so the rise itself must count the row it adds. The stack climbs a row a turn and the
// game ends once it reaches the top row.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

using boardtest::Board;
using Art = std::vector<std::string>;

int StackHeight(const Board& b) {
    for (int r = 8; r >= 0; --r)
        for (int c = 0; c < 6; ++c)
            if (b.On(c, r)) return r + 1;
    return 0;
}

TEST(RiseHeight, WithOnlySingleCubesOfferedTheStackClimbsToTheTopAndEndsThere) {
    Board b;
    b.LoadReturning(1);
    b.bm->eraseMode = true;
    b.bm->EndlessMode();
    b.SetBoard({"o....."});
    b.bm->height = 1;
    b.Offer({0, 34});  // the two single cubes of the template list
    ASSERT_TRUE(b.sc->CurrMinos[0]->SingleCube() && b.sc->CurrMinos[1]->SingleCube());

    // One row is too low to play on: the fit check raises one, and play goes on.
    b.bm->canDraw = false;
    b.bm->FreshFitCheck();
    ASSERT_TRUE(b.SettleUntilTraceable(300));
    EXPECT_EQ(b.Occupancy(3), (Art{"......", "o.....", "oooooo"}));

    // Cutting the bottom right cube each turn: every turn ends in a rise, until the top.
    int turns = 0;
    for (; turns < 12 && !b.bm->gameOver; ++turns) {
        SCOPED_TRACE("turn " + std::to_string(turns));
        ASSERT_TRUE(b.bm->canDraw);
        ASSERT_GE(b.bm->height, StackHeight(b)) << "the scans would miss the top of the stack";
        b.Cut({{5, 0}});
        b.StepUntil([&] { return b.bm->canDraw || b.bm->gameOver; }, 300);
    }
    ASSERT_TRUE(b.bm->gameOver);
    EXPECT_EQ(turns, 8);
    EXPECT_EQ(b.bm->Score, 2 * turns);  // the cut cubes alone: no row was ever empty
    EXPECT_EQ(b.Text(b.sc->EndTxt), "BLOCKS SURPASSED TOP");
    EXPECT_EQ(b.Occupancy(1), (Art{"ooooo."}));
}

}  // namespace
