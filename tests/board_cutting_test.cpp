// The cut and the collapse chain: points per cube and per collapse, the refill and erase
// placements, blasts, the combo, the gravity settle and the levels-mode path.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "engine/ui/RectTransform.h"

namespace {

using boardtest::Board;
using Art = std::vector<std::string>;

// A rising-mode game at the stored stage, laid out from text. On offer: a single cube, so
// every fit check re-allows tracing, and a domino, so every fit check measures the stack.
void RisingGame(Board& b, int storedStage, const Art& art, bool erase = false) {
    // Loading comes first because it builds the scene that sets b.bm, and eraseMode is set before
    // EndlessMode, as in the other tests. The layout goes on last, over whatever the mode start
    // put on the board.
    b.LoadReturning(storedStage);
    b.bm->eraseMode = erase;
    b.bm->EndlessMode();
    b.SetBoard(art);
    // SetBoard recounts the black and power cubes but never touches height, so it has to be
    // matched to the art by hand.
    b.bm->height = static_cast<int>(art.size());
    b.Offer({b.TemplateWithCells(1), b.TemplateWithCells(2)});
}

// Starts a static-mode game. The stored best must be written before the scene loads. Unlike
// RisingGame, this leaves bm->height alone, so it suits full boards or tests that don't set the
// height themselves.
void StaticGame(Board& b, const Art& art) {
    b.store.SetInt("HighScoreSt", 1);  // no tutorial
    b.LoadReturning(1);
    b.bm->StatcMode();
    b.SetBoard(art);
    b.Offer({b.TemplateWithCells(1)});
}

// Nine lines fill all 54 slots. The top row comes first, so line i is row 8 - i: art[5] is row 3.
Art Full() { return Art(9, "oooooo"); }

// Returns the objects themselves, left to right. Comparing these pointers before and after a
// collapse shows which cubes moved where, which occupancy alone cannot tell on a full board.
std::vector<eng::SceneObject*> RowObjects(const Board& b, int r) {
    std::vector<eng::SceneObject*> out;
    for (int c = 0; c < 6; ++c) out.push_back(b.bm->allBlocks[c][r]);
    return out;
}

// Collapses move objects between slots of allBlocks, so name and position must both follow the
// slot: column c is x and row r is z. Call it once the board has settled.
void ExpectSlotsNamedAndPlaced(const Board& b) {
    for (int c = 0; c < 6; ++c) {
        for (int r = 0; r < 9; ++r) {
            eng::SceneObject* o = b.bm->allBlocks[c][r];
            EXPECT_EQ(o->name, BoardManager::SlotName(c, r));
            EXPECT_EQ(o->transform.localPosition, eng::Vec3(c, 0, r)) << o->name;
        }
    }
}

TEST(BoardCutting, EachCutCubeScoresStagePlusOneAndTheCutAddsTheMultiplier) {
    struct Case {
        int stage, upCleared, cubes, points;
        const char* caption;
    };
    // Points are cubes x (stage + 1) + upCleared, the multiplier being added once per cut: 4 x 3 +
    // 3 = 15 and 3 x 5 + 1 = 16.
    const Case cases[] = {{0, 0, 4, 4, "+4"}, {2, 3, 4, 15, "+15"}, {1, 0, 1, 2, "+2"}, {4, 1, 3, 16, "+16"}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.caption);
        Board b;
        RisingGame(b, 1, {"oooooo", "oooooo", "oooooo"});
        b.bm->stage = tc.stage;
        b.bm->upCleared = tc.upCleared;
        std::vector<std::pair<int, int>> slots;
        // At most four of row 1's six cubes are cut, so no row empties and no collapse points mix
        // into the score.
        for (int i = 0; i < tc.cubes; ++i) slots.push_back({i, 1});
        b.Cut(slots);
        // Cut clears canDraw, so this waits for the whole turn to finish. It returns false after
        // 900 frames, which makes a stuck chain fail here and not hang.
        ASSERT_TRUE(b.SettleUntilTraceable());
        EXPECT_EQ(b.bm->Score, tc.points);
        EXPECT_EQ(b.Text(b.bm->plusAnimTxt), tc.caption);
        // The caption rises where the last cube was cut.
        EXPECT_EQ(b.bm->plusAnimTxt->gameObject().parent()->transform.position(), eng::Vec3(tc.cubes - 1, 0, 1));
        EXPECT_TRUE(b.bm->CubesToCut.empty());
        EXPECT_EQ(b.bm->noMatchCounter, 0);
    }
}

TEST(BoardCutting, CubesGoOffOneEvery41Milliseconds) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo", "oooooo"});
    b.Cut({{0, 1}, {1, 1}, {2, 1}});
    // No frame has been stepped yet: the first cube goes off inside the Cut call itself.
    EXPECT_FALSE(b.On(0, 1));
    EXPECT_TRUE(b.On(1, 1));
    b.Step(1);  // 0.033 s
    EXPECT_TRUE(b.On(1, 1));
    b.Step(1);  // 0.067 s
    EXPECT_FALSE(b.On(1, 1));
    EXPECT_TRUE(b.On(2, 1));
    // Two more frames bring the clock to 0.133 s, past the third cube's time whether its wait
    // counts from the second cube's due time (0.082 s) or from the frame that removed it (0.108
    // s).
    b.Step(2);
    EXPECT_FALSE(b.On(2, 1));
    EXPECT_EQ(b.bm->Score, 6);
}

TEST(BoardCutting, ACollapsedRowScoresByStageAndMultiplier) {
    struct Case {
        int upCleared, points;
    };
    // Stage 1, the six cubes of row 0: 6 x 2 + upCleared, then 30 or 25 x upCleared + 5.
    const Case cases[] = {{0, 12 + 30}, {2, 14 + 55}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.upCleared);
        Board b;
        RisingGame(b, 1, {"oooooo", "oooooo", "oooooo"});
        const auto row0 = RowObjects(b, 0);
        b.bm->upCleared = tc.upCleared;
        b.Cut({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        ASSERT_TRUE(b.SettleUntilTraceable());
        EXPECT_EQ(b.bm->Score, tc.points);
        // upCount holds the rows cleared this turn, while upCleared is the multiplier that was
        // carried in.
        EXPECT_EQ(b.bm->upCount, 1);
        // Refill placement: the stack keeps its height, the emptied row comes back on top.
        EXPECT_EQ(b.Occupancy(4), (Art{"......", "oooooo", "oooooo", "oooooo"}));
        EXPECT_EQ(RowObjects(b, 2), row0);
        ExpectSlotsNamedAndPlaced(b);
    }
}

TEST(BoardCutting, PassingTheScoreStepGrowsTheSupplyLimit) {
    struct Case {
        int onerLimit, stage, scoreFiveh, grownLimit;
    };
    // The limit grows by the stage: 12 + 2 = 14, while 11 + 0 stays 11. The next step lies further
    // off for larger starting limits, and the neighbouring pairs 11/12 and 21/22 pin where its
    // distance changes (850, 1250, 2250).
    const Case cases[] = {{7, 3, 850, 10}, {11, 0, 850, 11}, {12, 2, 1250, 14}, {21, 1, 1250, 22}, {22, 1, 2250, 23}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.onerLimit);
        Board b;
        RisingGame(b, 1, {"oooooo", "oooooo", "oooooo"});
        b.bm->stage = tc.stage;
        b.bm->Score = 250;
        b.sc->onerLimit = tc.onerLimit;
        // A single cube from a full row empties nothing, so the cut alone carries the score past
        // the step.
        b.Cut({{0, 1}});
        ASSERT_TRUE(b.SettleUntilTraceable());
        EXPECT_EQ(b.bm->scoreFiveh, tc.scoreFiveh);
        EXPECT_EQ(b.sc->onerLimit, tc.grownLimit);
        // The milestone index moved past the first score it reached, and the best was noted.
        EXPECT_EQ(b.bm->nextScore, 1);
        // One cube adds stage + 1 to the 250 set above, for example 254 at stage 3.
        EXPECT_EQ(b.sc->achScore, 250 + tc.stage + 1);
    }
}

TEST(BoardCutting, ADoubleCubeIsCutToPlainAndStillScores) {
    Board b;
    RisingGame(b, 1, {"oooooo", "Dooooo", "oooooo"});
    // SetBoard counts double cubes in blackCount along with black ones, so peeling a double has to
    // lower the count too.
    EXPECT_EQ(b.bm->blackCount, 1);
    b.Cut({{0, 1}, {1, 1}});
    ASSERT_TRUE(b.SettleUntilTraceable());
    CubeMan* k = b.At(0, 1);
    // The first cut only removes the double layer: the object stays on, loses its trace mark and
    // shows the plain picture, while the ordinary cube beside it goes off.
    EXPECT_TRUE(k->gameObject().activeSelf());
    EXPECT_FALSE(k->DoubleBlock);
    EXPECT_FALSE(k->drawed);
    EXPECT_EQ(k->mr->sprite, k->cubeSprites[0]);
    EXPECT_FALSE(b.On(1, 1));
    EXPECT_EQ(b.bm->blackCount, 0);
    // Both cubes pay the stage 1 rate, 2 x 2, though only one left the board.
    EXPECT_EQ(b.bm->Score, 4);
}

TEST(BoardCutting, CuttingNextToABlackCubeTurnsItPlain) {
    Board b;
    RisingGame(b, 1, {"oBoooo", "oooooo", "oooooo"});
    b.Cut({{1, 1}});
    // The first art line is row 2, so the black cube sits directly above the cut slot. It is
    // checked without a step because the first cube's removal, and its effect on neighbours,
    // happens within Cut.
    EXPECT_FALSE(b.At(1, 2)->BlackBlock);
    EXPECT_EQ(b.bm->blackCount, 0);
}

TEST(BoardCutting, StaticRowCollapseMovesTheRowsAboveDownAndRefillsTheTop) {
    Board b;
    StaticGame(b, Full());
    const auto row3 = RowObjects(b, 3);
    const auto row4 = RowObjects(b, 4);
    const auto row8 = RowObjects(b, 8);
    b.Cut({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}});
    ASSERT_TRUE(b.SettleUntilTraceable());
    // All 54 slots are on again, so the refill has finished by the time tracing is allowed.
    EXPECT_EQ(b.CountOn(), 54);
    EXPECT_EQ(RowObjects(b, 3), row4);
    EXPECT_EQ(RowObjects(b, 7), row8);
    EXPECT_EQ(RowObjects(b, 8), row3);
    EXPECT_EQ(b.bm->height, 9);
    // In this static game each cube pays 1 and the collapse 25, against 2 and 30 in the rising
    // games at stage 1.
    EXPECT_EQ(b.bm->Score, 6 + 25);
    ExpectSlotsNamedAndPlaced(b);
}

TEST(BoardCutting, EmptyColumnInTheStaticModeShiftsColumnsLeftAndRefillsTheRight) {
    Board b;
    StaticGame(b, Full());
    // Emptying a whole column also thins every row by one cube, but no row becomes empty, so only
    // the column collapse is exercised.
    std::vector<std::pair<int, int>> column2;
    for (int r = 0; r < 9; ++r) column2.push_back({2, r});
    eng::SceneObject* was30 = b.bm->allBlocks[3][0];
    eng::SceneObject* was20 = b.bm->allBlocks[2][0];
    b.Cut(column2);
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_EQ(b.CountOn(), 54);
    EXPECT_EQ(b.bm->allBlocks[2][0], was30);
    // The emptied column's objects are reused: column 2 reappears as column 5 after columns 3 to 5
    // have each moved one to the left.
    EXPECT_EQ(b.bm->allBlocks[5][0], was20);
    EXPECT_EQ(b.bm->Score, 9 + 25);
    ExpectSlotsNamedAndPlaced(b);
}

TEST(BoardCutting, EmptyingTheTopRowInUseOnlyLowersTheHeightInEraseMode) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo", "oooooo", "oooooo"}, true);
    std::vector<std::vector<eng::SceneObject*>> below = {RowObjects(b, 0), RowObjects(b, 1), RowObjects(b, 2)};
    b.Cut({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}});
    // The combo caption serves as a sync point: the collapse is done but the rise has not yet
    // come. Waiting for canDraw would be too late to see the lowered height.
    ASSERT_TRUE(b.StepUntil([&] { return b.Text(b.bm->comboTxt) == "Combo x1"; }));
    EXPECT_EQ(b.bm->height, 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(RowObjects(b, r), below[static_cast<std::size_t>(r)]);
    // Nothing lies above the emptied row, so no cube may be left marked as moving down.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_FALSE(b.At(c, r)->decreasing);
    // Then the gravity settle, the top check and a rise: the old rows sit one higher.
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_EQ(RowObjects(b, 1), below[0]);
    EXPECT_EQ(b.Occupancy(5), (Art{"......", "oooooo", "oooooo", "oooooo", "oooooo"}));
}

TEST(BoardCutting, RisingEraseTurnRunsCutSweepCollapseComboSettleAndRise) {
    Board b;
    RisingGame(b, 1, {"oo.ooo", "oooo..", "ooo..."}, true);
    // Keeps the object, not the slot, since the collapse will move this cube from row 1 to row 0.
    eng::SceneObject* above = b.bm->allBlocks[0][1];
    b.Cut({{0, 0}, {1, 0}, {2, 0}});
    // Row 0 holds just these three cubes, and four frames (0.133 s) are enough for all of them to
    // go off.
    b.Step(4);
    EXPECT_FALSE(b.On(2, 0));
    // The sweep runs as soon as the scan finds the empty row; the collapse waits 0.4 s.
    const auto sweeping = [&] {
        for (eng::SceneObject* s : b.bm->pooledEffectParts)
            if (s->activeSelf()) return true;
        return false;
    };
    ASSERT_TRUE(b.StepUntil(sweeping, 3));
    const int sweepFrame = b.engine.time().frameCount;
    ASSERT_TRUE(b.StepUntil([&] { return above->GetComponent<CubeMan>()->decreasing; }, 20));
    // Frames are counted at 30 per second. The margin of one and a half frames absorbs the
    // rounding of a timed wait to whole frames.
    EXPECT_NEAR((b.engine.time().frameCount - sweepFrame) / 30.0, 0.4, 1.5 / 30.0);
    ASSERT_TRUE(b.StepUntil([&] { return b.Text(b.bm->comboTxt) == "Combo x1"; }, 60));
    EXPECT_EQ(b.bm->height, 2);
    EXPECT_EQ(above->transform.localPosition.z, 0.0f);
    EXPECT_EQ(b.bm->upCleared, 1);
    EXPECT_EQ(b.Text(b.bm->scoreTxt), std::to_string(b.bm->Score) + "+1");
    // x = 2.5 is the middle of columns 0 to 5.
    EXPECT_EQ(b.bm->comboTxt->gameObject().parent()->transform.position(),
              eng::Vec3(2.5f, 0, b.bm->effectZ));
    ASSERT_TRUE(b.SettleUntilTraceable());
    // Gravity settled column 5's cube, then a fresh row rose under everything.
    EXPECT_EQ(b.Occupancy(4), (Art{"......", "oo.o..", "oooooo", "oooooo"}));
    EXPECT_EQ(b.bm->Score, 3 * 2 + 30);
}

TEST(BoardCutting, ComboSurvivesTwoTurnsWithoutAClearAndEndsOnTheThird) {
    Board b;
    RisingGame(b, 1, {"oo....", "oooooo", "oooooo"}, true);
    auto* box = b.bm->comboTxt->gameObject().GetComponent<eng::RectTransform>();
    std::vector<std::pair<int, int>> twoRows;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) twoRows.push_back({c, r});
    b.Cut(twoRows);
    ASSERT_TRUE(b.SettleUntilTraceable());
    // The row that rose has freshly rolled kinds. A double, black or power cube in it would change
    // the points or clears of the next turns, so every turn starts from plain cubes.
    b.MakeAllPlain();
    EXPECT_EQ(b.bm->upCleared, 2);
    EXPECT_EQ(b.Text(b.bm->comboTxt), "Combo x2");
    // Twelve cubes pay 2 each and both collapses pay 30, the rate without a multiplier: the combo
    // earned in this turn does not raise its own points. The total is 84.
    EXPECT_EQ(b.bm->Score, 12 * 2 + 30 + 30);
    EXPECT_EQ(b.Text(b.bm->scoreTxt), "84+2");
    EXPECT_NEAR(b.bm->clearSound->pitch, 0.8f, 1e-5);
    EXPECT_EQ(box->sizeDelta, eng::Vec2(208 + 30, 101));
    EXPECT_EQ(b.store.GetInt("upAch"), 0);  // a combo of 2 is not recorded

    // Each turn adds 2 for the cube and 2 for the multiplier: 84, 88, 92, 96. The third cut is
    // still paid with the combo, which ends afterwards, so only its line lacks the suffix.
    const char* lines[] = {"88+2", "92+2", "96"};
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        b.Cut({{turn, 0}});
        ASSERT_TRUE(b.SettleUntilTraceable());
        b.MakeAllPlain();
        EXPECT_EQ(b.Text(b.bm->scoreTxt), lines[turn]);
    }
    EXPECT_EQ(b.bm->upCleared, 0);
    // Ending the combo puts back the fixture's starting pitch and the caption's base size.
    EXPECT_NEAR(b.bm->clearSound->pitch, 0.7f, 1e-5);
    EXPECT_EQ(box->sizeDelta, eng::Vec2(208, 99));
}

TEST(BoardCutting, ARowMarkBlastsItsWholeRow) {
    Board b;
    Art art = Full();
    art[4] = "ooRooo";  // row 4
    StaticGame(b, art);
    const auto row4 = RowObjects(b, 4);
    b.Cut({{2, 4}});
    // The cut only leaves the mark pending; the blast comes later in the chain, which then brings
    // the count back to 0.
    EXPECT_EQ(b.bm->powerupCount, 1);
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_EQ(b.bm->powerupCount, 0);
    EXPECT_FALSE(b.bm->RescanPending());
    EXPECT_EQ(b.CountOn(), 54);
    EXPECT_EQ(RowObjects(b, 8), row4);
    // Only the cut cube pays its point. The five blasted ones add nothing beyond the 25 for the
    // collapse.
    EXPECT_EQ(b.bm->Score, 1 + 25);
    // The blasted row's objects come back as the refill, so the old mark must be cleared or it
    // would return with them.
    for (eng::SceneObject* o : row4) EXPECT_FALSE(o->GetComponent<CubeMan>()->rowPow);
}

TEST(BoardCutting, AColumnMarkBlastsItsWholeColumn) {
    // Static mode: the blasted column collapses and a fresh one fills the right.
    {
        Board b;
        Art art = Full();
        art[5] = "oCoooo";  // row 3
        StaticGame(b, art);
        eng::SceneObject* was10 = b.bm->allBlocks[1][0];
        b.Cut({{1, 3}});
        ASSERT_TRUE(b.SettleUntilTraceable());
        EXPECT_EQ(b.CountOn(), 54);
        EXPECT_EQ(b.bm->allBlocks[5][0], was10);
        EXPECT_EQ(b.bm->Score, 1 + 25);
        EXPECT_EQ(b.bm->powerupCount, 0);
    }
    // Rising mode: the row scan blasts the column and leaves it empty for the settle.
    {
        Board b;
        RisingGame(b, 1, {"oooooo", "oooooo", "ooooCo", "oooooo"});
        b.Cut({{4, 1}});
        ASSERT_TRUE(b.SettleUntilTraceable());
        EXPECT_EQ(b.Art(4), (Art{"oooo.o", "oooo.o", "oooo.o", "oooo.o"}));
        // The blast counts as one clear, yet the score below is just the cut cube's 2: no collapse
        // points are paid for the column.
        EXPECT_EQ(b.bm->upCount, 1);
        EXPECT_EQ(b.bm->Score, 2);
        EXPECT_EQ(b.bm->powerupCount, 0);
    }
}

TEST(BoardCutting, GravitySettleClosesTheHolesOfEveryColumn) {
    Board b;
    StaticGame(b, {
                      "..o.o.",  // 8
                      "....o.",  // 7
                      "....o.",  // 6
                      "o...o.",  // 5
                      ".o..o.",  // 4
                      ".o..o.",  // 3
                      "o...o.",  // 2
                      "....oB",  // 1
                      "o...o.",  // 0
                  });
    eng::SceneObject* black = b.bm->allBlocks[5][1];
    // No cut precedes the settle here, so canDraw is cleared by hand; otherwise the wait below
    // could return before the routine has run.
    b.bm->canDraw = false;
    b.bm->StartRoutine("DecreaseRowCo", b.bm->DecreaseRowCo());
    ASSERT_TRUE(b.SettleUntilTraceable());
    // Each column keeps its number of cubes and packs them from row 0: column 0 has three, column
    // 1 two, column 2 one, column 3 none, and the full column 4 does not move.
    EXPECT_EQ(b.Art(), (Art{"....o.", "....o.", "....o.", "....o.", "....o.", "....o.", "o...o.", "oo..o.",
                            "ooo.oB"}));
    ExpectSlotsNamedAndPlaced(b);
    // Neighbour lists follow the cubes to their new slots.
    auto slot = [&](int c, int r) { return b.bm->allBlocks[c][r]; };
    // The comparison is order-sensitive: right, below, above. Column 0 has no left neighbour, and
    // the empty slots (1, 2) and above do not matter, as switched-off cubes are listed too.
    EXPECT_EQ(b.At(0, 1)->Neighbours, (std::vector<eng::SceneObject*>{slot(1, 1), slot(0, 0), slot(0, 2)}));
    ASSERT_EQ(b.bm->BlacksToCut.size(), 1u);
    // The queue holds the object itself, which has dropped from row 1 to row 0 in the meantime.
    EXPECT_EQ(b.bm->BlacksToCut[0], black);
    EXPECT_EQ(b.CountOn(), 16);
}

TEST(BoardCutting, LevelsModeCompletesTheLevelWhenTheBarFills) {
    Board b;
    b.LoadReturning(1);
    b.bm->eraseMode = true;
    // The level number is set before LevelsMode starts the level, and the bar only afterwards, so
    // the start cannot reset it.
    b.bm->lvlNum = 1;
    b.bm->LevelsMode();
    b.SetBoard({"oooooo", "oooooo"});
    b.Offer({b.TemplateWithCells(1)});
    b.sc->ProgressSlider->SetValue(18);
    b.Cut({{0, 0}, {1, 0}});
    b.Step(10);
    // The store keeps the level just finished, while lvlNum in memory has already moved on to the
    // next one.
    EXPECT_EQ(b.store.GetInt("LvlNum"), 1);
    EXPECT_EQ(b.bm->lvlNum, 2);
    EXPECT_EQ(b.Text(b.bm->LvlsTxt), "2");
    // Ten frames later the completion flag is down and the score is back at zero, ready for the
    // next level.
    EXPECT_FALSE(b.bm->lvlCompleted);
    EXPECT_EQ(b.bm->Score, 0);
}

TEST(BoardCutting, LevelsModeTurnsBlackNeighboursPlainAndGrowsOneCube) {
    Board b;
    b.LoadReturning(1);
    b.bm->eraseMode = true;
    b.bm->lvlNum = 5;
    b.bm->LevelsMode();
    // A level plays on a rising or static board; this is the short path of a game in neither.
    b.bm->tetMode = false;
    b.SetBoard({"......", "Boo...", "oBo..."});
    b.Offer({b.TemplateWithCells(1)});
    // Three lines are given but the top one is empty, so the height in use is 2.
    b.bm->height = 2;
    b.Cut({{0, 0}});
    ASSERT_TRUE(b.SettleUntilTraceable());
    // Both black cubes touched an empty slot; one cube grew beside the remaining ones.
    EXPECT_FALSE(b.At(0, 1)->BlackBlock);
    EXPECT_FALSE(b.At(1, 0)->BlackBlock);
    EXPECT_EQ(b.bm->blackCount, 0);
    // Six cubes at the start, one cut and one grown. The two black cubes turn plain without
    // leaving the board, so they still count.
    EXPECT_EQ(b.CountOn(), 6 - 1 + 1);
}

}  // namespace
