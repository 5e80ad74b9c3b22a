// The fit check on the real board: which offered shapes still have a place, their colours,
// and the verdict: play on, a rising row, the rescue shape, or the end of the game.
#include <gtest/gtest.h>

#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "engine/render/SpriteRenderer.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 1}};

eng::Color ColourOf(SceneHarness& h, int templateIndex) {
    BlockParent* t = h.sc().PrefMinos[static_cast<std::size_t>(templateIndex)];
    return t->childs.front()->object().GetComponentInChildren<eng::SpriteRenderer>(true)->color;
}

void FitCheck(SceneHarness& h) {
    BoardManager& bm = h.bm();
    bm.canDraw = false;
    bm.FreshFitCheck();
}

const std::vector<std::string> kAllBlack(9, "bbbbbb");

}  // namespace

TEST(ShapeFitCheck, NothingFitsWithAFreshOfferGivesTheRescueShapeAndARow) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    LayBoard(h, kAllBlack);  // black cubes cannot anchor anything
    SetOffer(h, {1, 3, 5});
    h.sc().Filled = true;
    FitCheck(h);
    EXPECT_EQ(OfferIndices(h), (std::vector<int>{1, 3, 34}));
    EXPECT_FALSE(h.sc().PrefMinos[5]->OnDisplay());
    EXPECT_EQ(h.sc().PrefMinos[34]->transform().position(), eng::Vec3(4.1f, 0.5f, 9.5f));
    EXPECT_TRUE(h.bm().IsRoutineRunning("IncreaseFullRow"));
    EXPECT_EQ(ColourOf(h, 1), BlockParent::kNoFitColor);
    EXPECT_EQ(ColourOf(h, 3), BlockParent::kNoFitColor);
    // No trace over the rising rows: the fit check the rise ends with allows tracing again,
    // since the single cube always fits.
    EXPECT_FALSE(h.bm().canDraw);
    h.StepSeconds(1.0);
    EXPECT_FALSE(h.bm().IsRoutineRunning("IncreaseFullRow"));
    EXPECT_TRUE(h.bm().canDraw);
    EXPECT_FALSE(h.bm().gameOver);
}

TEST(ShapeFitCheck, NothingFitsOnAUsedOfferRaisesARowOrEndsTheGame) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        bool rises, ends;
    };
    const std::vector<std::string> lowBlack = {"......", "......", "......", "......",
                                               "bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb"};
    const Case cases[] = {
        {"rows left above", lowBlack, true, false},
        {"board full to the top", kAllBlack, false, true},
    };
    for (const Case& c : cases) {
        SceneHarness h("Stackrise", 1, kReturning);
        StartGame(h, "StatcMode");
        LayBoard(h, c.board);
        SetOffer(h, {1, 3});
        h.sc().Filled = false;
        FitCheck(h);
        EXPECT_EQ(h.bm().IsRoutineRunning("IncreaseFullRow"), c.rises) << c.what;
        EXPECT_EQ(h.bm().gameOver, c.ends) << c.what;
        EXPECT_FALSE(h.bm().canDraw) << c.what;
        EXPECT_EQ(OfferIndices(h), (std::vector<int>{1, 3})) << c.what;
    }
}

TEST(ShapeFitCheck, AShapeThatFitsOnlyInTheTopRowKeepsPlayGoingAndSoundsTheAlarm) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    // Only the top row is free of black cubes.
    std::vector<std::string> board = kAllBlack;
    board[0] = "oooooo";
    LayBoard(h, board);
    SetOffer(h, {3, 2, 1});  // three across fits, two up does not, two across fits
    FitCheck(h);
    EXPECT_EQ(h.bm().height, 9);
    EXPECT_TRUE(h.bm().canDraw);
    EXPECT_FALSE(h.bm().IsRoutineRunning("IncreaseFullRow"));
    EXPECT_EQ(ColourOf(h, 3), BlockParent::kFitColor);
    EXPECT_EQ(ColourOf(h, 2), BlockParent::kNoFitColor);
    EXPECT_EQ(ColourOf(h, 1), BlockParent::kFitColor);
    // Rising mode: every cube in the top row flashes and the alarm clicks.
    for (int c = 0; c < 6; ++c) EXPECT_TRUE(h.bm().allBlocks[c][8]->GetComponent<CubeMan>()->alertingg) << c;
    EXPECT_TRUE(h.bm().IsRoutineRunning("AlertSounds"));

    // A cube already in the trace is no place for a shape either.
    h.bm().allBlocks[2][8]->GetComponent<CubeMan>()->drawed = true;
    SetOffer(h, {3});
    FitCheck(h);
    EXPECT_EQ(ColourOf(h, 3), BlockParent::kFitColor);  // columns 3 to 5 still take it
    h.bm().allBlocks[4][8]->GetComponent<CubeMan>()->drawed = true;
    h.sc().Filled = false;
    FitCheck(h);
    EXPECT_EQ(ColourOf(h, 3), BlockParent::kNoFitColor);
}

TEST(ShapeFitCheck, ALastSingleCubeOnANearlyEmptyBoardRaisesARow) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    LayBoard(h, {"......", "......", "......", "......", "......", "......", "......", "......", "o....."});
    SetOffer(h, {1, 3, 0});
    FitCheck(h);
    EXPECT_EQ(h.bm().height, 1);
    EXPECT_TRUE(h.bm().IsRoutineRunning("IncreaseFullRow"));
    EXPECT_FALSE(h.bm().canDraw);
}

TEST(ShapeFitCheck, AnEmptyOfferIsLookedAtAgainLater) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    SetOffer(h, {});
    FitCheck(h);
    EXPECT_TRUE(h.bm().IsInvoking("BoardCubes"));
    EXPECT_FALSE(h.bm().canDraw);
    // Once shapes are there the retry gives its verdict on the full board.
    SetOffer(h, {1});
    h.StepSeconds(0.45);
    EXPECT_FALSE(h.bm().IsInvoking("BoardCubes"));
    EXPECT_TRUE(h.bm().canDraw);
}
