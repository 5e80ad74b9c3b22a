// Rising rows, the two game ends with their score lines and stored bests, the revive once
// per game, and the undo of a trace that matched nothing.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

using boardtest::Board;
using Art = std::vector<std::string>;

// Art lists rows from the top down: in nine lines, index i is board row 8 - i, so art[6] is row 2.
Art Full() { return Art(9, "oooooo"); }

// The mode is started before the board and offer are laid, so the test begins from the given art.
// Blocks of one and two cells are offered, which leaves a playable move on any board with an
// ordinary cube.
void RisingGame(Board& b, int storedStage, const Art& art, bool erase = true) {
    b.LoadReturning(storedStage);
    b.bm->eraseMode = erase;
    b.bm->EndlessMode();
    b.SetBoard(art);
    // Set by hand to match the art, so two lines give a height of 2. The art must therefore hold
    // filled rows only, with no empty lines on top.
    b.bm->height = static_cast<int>(art.size());
    b.Offer({b.TemplateWithCells(1), b.TemplateWithCells(2)});
}

// The stored static best is 1, so any score above 1 counts as a new best in tests built on this.
void StaticGame(Board& b, const Art& art) {
    b.store.SetInt("HighScoreSt", 1);
    b.LoadReturning(1);
    b.bm->StatcMode();
    b.SetBoard(art);
    b.Offer({b.TemplateWithCells(1)});
}

// The turn's end in the rising mode: the gravity settle and the top check.
void SettleAndTopCheck(Board& b) {
    // Tracing is off while a turn plays out, so canDraw coming back later marks the end of the
    // turn.
    b.bm->canDraw = false;
    b.bm->StartRoutine("DecreaseRowCo", b.bm->DecreaseRowCo());
}

TEST(BoardRising, ARiseBringsTheTopRowBackAsAFreshBottomRow) {
    Board b;
    StaticGame(b, Full());
    // A full board looks the same before and after a rise, so the objects themselves are
    // remembered by row and compared by identity.
    std::vector<std::vector<eng::SceneObject*>> rows(9);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 6; ++c) rows[static_cast<std::size_t>(r)].push_back(b.bm->allBlocks[c][r]);
    b.bm->canDraw = false;
    b.bm->StartRoutine("IncreaseFullRow", b.bm->IncreaseFullRow());
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_EQ(b.CountOn(), 54);
    for (int c = 0; c < 6; ++c) {
        // The nine rows rotate by one: the objects of row 8 are reused in row 0, row 0 moves to
        // row 1, and row 7 ends in row 8.
        EXPECT_EQ(b.bm->allBlocks[c][0], rows[8][static_cast<std::size_t>(c)]);
        for (int r = 0; r < 8; ++r) EXPECT_EQ(b.bm->allBlocks[c][r + 1], rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    }
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) {
            // Name and position must follow the slot, not the object: the cube that was "(0, 8)"
            // is now "(0, 0)" and stands at z 0.
            EXPECT_EQ(b.bm->allBlocks[c][r]->name, BoardManager::SlotName(c, r));
            EXPECT_EQ(b.bm->allBlocks[c][r]->transform.localPosition, eng::Vec3(c, 0, r));
        }
    EXPECT_LE(b.bm->height, 9);
    EXPECT_TRUE(b.bm->CubesToCut.empty());
}

TEST(BoardRising, ARiseWaitsUntilEveryCubeHasStopped) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo"});
    eng::SceneObject* top0 = b.bm->allBlocks[0][8];
    // Slot (4, 6) is empty in a two-row board, so the rise has to wait even for a cube that is
    // switched off.
    CubeMan* busy = b.At(4, 6);  // still on its way somewhere
    busy->decreasing = true;
    b.bm->canDraw = false;
    b.bm->StartRoutine("IncreaseFullRow", b.bm->IncreaseFullRow());
    b.StepSeconds(1.0);
    EXPECT_FALSE(top0->activeSelf());
    EXPECT_EQ(b.bm->allBlocks[0][1]->transform.localPosition.z, 1.0f);  // the others have risen
    busy->decreasing = false;
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_TRUE(top0->activeSelf());
    EXPECT_EQ(b.bm->allBlocks[0][0], top0);
    // Two filled rows have become three; the listing covers the bottom four rows, top one first.
    EXPECT_EQ(b.Occupancy(4), (Art{"......", "oooooo", "oooooo", "oooooo"}));
}

// One loss by topping out. Only a score above the stored best replaces it: 50 against 10 stores
// 50, while 10 against 10 is a plain score. The line has no exclamation mark here, unlike the one
// NoFitEnd writes.
struct EndCase {
    int score, storedBest;
    const char* line;
    int storedAfter;
};

TEST(BoardRising, ACubeInTheTopRowEndsTheGame) {
    const EndCase cases[] = {
        {50, 10, "NEW HIGHSCORE\n50", 50}, {10, 10, "SCORE\n10", 10}, {5, 10, "SCORE\n5", 10}};
    for (const EndCase& tc : cases) {
        SCOPED_TRACE(tc.line);
        Board b;
        b.store.SetInt("HighScore", tc.storedBest);
        RisingGame(b, 1, Full());
        b.bm->Score = tc.score;
        // A partly filled bar, so that either emptying or refilling it during the loss would show
        // in the check below.
        b.bm->pwrSliderImg->fillAmount = 0.51f;
        SettleAndTopCheck(b);
        b.StepSeconds(0.5);
        EXPECT_TRUE(b.bm->gameOver);
        EXPECT_FALSE(b.bm->canDraw);
        EXPECT_EQ(b.Text(b.bm->endScoreTxt), tc.line);
        EXPECT_EQ(b.store.GetInt("HighScore"), tc.storedAfter);
        EXPECT_EQ(b.bm->highScore, tc.storedAfter);
        EXPECT_EQ(b.Text(b.sc->EndTxt), "BLOCKS SURPASSED TOP");
        EXPECT_FLOAT_EQ(b.bm->pwrSliderImg->fillAmount, 0.51f);  // the charge survives for a revive
        EXPECT_FALSE(b.bm->pwrButton->gameObject().activeSelf());
        EXPECT_TRUE(b.bm->IsRoutineRunning("ReviveCountdown"));
        for (int c = 0; c < 6; ++c) EXPECT_TRUE(b.At(c, 8)->alertingg);
        // The loss takes the place of the rise that would otherwise end the turn.
        EXPECT_FALSE(b.bm->IsRoutineRunning("IncreaseFullRow"));
    }
}

// The top check may not decide while glowing is set, because the stage can still turn out
// complete. Once it is, a full top row leads to a rise and not to a loss.
TEST(BoardRising, TheTopCheckWaitsForTheGlowAndSparesACompletedStage) {
    Board b;
    RisingGame(b, 1, Full());
    b.bm->glowing = true;
    SettleAndTopCheck(b);
    b.StepSeconds(1.0);
    EXPECT_FALSE(b.bm->gameOver);  // still waiting for the stage check
    // Both flags change before the next step, so the waiting check already finds the stage
    // complete when it resumes.
    b.bm->lvlCompleted = true;
    b.bm->glowing = false;
    b.Step(2);
    EXPECT_FALSE(b.bm->gameOver);
    EXPECT_TRUE(b.bm->IsRoutineRunning("IncreaseFullRow"));
    b.StepSeconds(1.5);
    EXPECT_FALSE(b.bm->canDraw);  // the success screen stands
}

TEST(BoardRising, AnArmedRowPowerUpCostsNoRise) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo"});
    b.bm->rowPwrActivated = true;
    SettleAndTopCheck(b);
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_FALSE(b.bm->rowPwrActivated);
    EXPECT_FALSE(b.bm->IsRoutineRunning("IncreaseFullRow"));
    // Two rows of six are still there; a rise would have made it 18.
    EXPECT_EQ(b.CountOn(), 12);
}

// One loss through NoFitEnd. Each mode keeps its best under its own key, so a rising game leaves
// the static best on the home screen at 1. The in-game best line is blank after a new best and
// otherwise shows the old one.
struct NoFitCase {
    bool rising;
    int score, best;
    const char* line;
    const char* key;
    int storedAfter;
    const char* bestLine;   // in-game best line afterwards
    const char* homeLine;   // static best on the home screen afterwards
};

TEST(BoardRising, NothingFittingEndsTheGame) {
    const NoFitCase cases[] = {
        {true, 30, 20, "NEW HIGHSCORE!\n30", "HighScore", 30, "", "Best\n1"},
        {true, 20, 20, "SCORE\n20", "HighScore", 20, "Best 20", "Best\n1"},
        {false, 30, 20, "NEW HIGHSCORE!\n30", "HighScoreSt", 30, "", "Best\n30"},
        {false, 20, 20, "SCORE\n20", "HighScoreSt", 20, "Best 20", "Best\n20"},
    };
    for (const NoFitCase& tc : cases) {
        SCOPED_TRACE(tc.line);
        Board b;
        b.store.SetInt("HighScoreSt", 1);
        // In the static cases this is the same key as above and replaces the 1; in the rising
        // cases the static best stays 1.
        b.store.SetInt(tc.key, tc.best);
        b.LoadReturning(1);
        if (tc.rising) b.bm->EndlessMode();
        else b.bm->StatcMode();
        b.bm->Score = tc.score;
        b.bm->pwrSliderImg->fillAmount = 0.68f;
        b.bm->NoFitEnd();
        EXPECT_TRUE(b.bm->gameOver);
        EXPECT_EQ(b.Text(b.bm->endScoreTxt), tc.line);
        EXPECT_EQ(b.store.GetInt(tc.key), tc.storedAfter);
        EXPECT_EQ(b.Text(b.bm->bestScoreTxt), tc.bestLine);
        EXPECT_EQ(b.Text(b.bm->highStTxt), tc.homeLine);
        EXPECT_EQ(b.bm->pwrSliderImg->fillAmount, 0.0f);  // a no-fit loss empties the charge
        EXPECT_FALSE(b.bm->pwrButton->interactable);
        // In the rising mode a no-fit loss shares its end text with a top-out; only the static
        // mode has its own.
        EXPECT_EQ(b.Text(b.sc->EndTxt), tc.rising ? "BLOCKS SURPASSED TOP" : "NO MOVES LEFT");
    }
}

TEST(BoardRising, TheFitCheckEndsAStaticGameWhenOnlyBlackCubesRemain) {
    Board b;
    StaticGame(b, Art(9, "BBBBBB"));
    b.Offer({b.TemplateWithCells(2)});
    b.sc->Filled = false;
    // 30 beats the stored 1. If the end ran twice, the second pass would compare 30 with the 30
    // just stored and show a plain "SCORE" line.
    b.bm->Score = 30;
    auto fitCheck = [&] {
        b.bm->FreshFitCheck();
    };
    fitCheck();
    EXPECT_TRUE(b.bm->gameOver);
    EXPECT_EQ(b.Text(b.bm->endScoreTxt), "NEW HIGHSCORE!\n30");
    // A second fit check right after it finds the same; the game is not ended again, so the
    // new best it just stored is still the line shown.
    fitCheck();
    EXPECT_EQ(b.Text(b.bm->endScoreTxt), "NEW HIGHSCORE!\n30");
}

TEST(BoardRising, TheReviveOfferRunsOutAfterAboutSevenSeconds) {
    Board b;
    RisingGame(b, 1, Full());
    b.bm->TopEnd();
    EXPECT_FLOAT_EQ(b.bm->reviveImg->fillAmount, 1.0f);
    b.Step(23);  // 0.77 s: the ring has not started
    EXPECT_FLOAT_EQ(b.bm->reviveImg->fillAmount, 1.0f);
    EXPECT_FALSE(b.bm->reviveCounting);
    // The ring starts by frame 25 and loses about 0.005 a frame, so 100 frames later it is half
    // empty. The tolerance allows for about two frames.
    b.Step(2 + 100);
    EXPECT_TRUE(b.bm->reviveCounting);
    EXPECT_NEAR(b.bm->reviveImg->fillAmount, 0.5f, 0.011f);
    EXPECT_TRUE(b.reviveButton->activeSelf());
    EXPECT_FALSE(b.restButton->activeSelf());
    // Frame 225 in all, about 7.5 s at 30 frames a second: the ring is empty and the offer gives
    // way to the restart button.
    b.Step(100);
    EXPECT_EQ(b.bm->reviveImg->fillAmount, 0.0f);
    EXPECT_FALSE(b.reviveButton->activeSelf());
    EXPECT_TRUE(b.restButton->activeSelf());
    EXPECT_EQ(b.endPanel->sprite, "return");
    EXPECT_EQ(b.Text(b.bm->scoreTxt), "");
    EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "");
    EXPECT_FALSE(b.bm->IsRoutineRunning("ReviveCountdown"));
}

TEST(BoardRising, DecliningTheReviveStopsTheRingWhereItIs) {
    Board b;
    RisingGame(b, 1, Full());
    b.bm->TopEnd();
    // Two seconds: past the initial wait, with the ring partly drained but far from empty.
    b.Step(60);
    const float fill = b.bm->reviveImg->fillAmount;
    EXPECT_LT(fill, 1.0f);
    b.bm->ContinueEnd();
    EXPECT_FALSE(b.bm->reviveCounting);
    EXPECT_FALSE(b.reviveButton->activeSelf());
    EXPECT_TRUE(b.restButton->activeSelf());
    EXPECT_EQ(b.endPanel->sprite, "return");
    EXPECT_EQ(b.Text(b.bm->scoreTxt), "");
    // Longer than the whole countdown, so a ring that was still running would have reached 0 by
    // now.
    b.StepSeconds(8);
    EXPECT_EQ(b.bm->reviveImg->fillAmount, fill);
    EXPECT_TRUE(b.restButton->activeSelf());
}

TEST(BoardRising, ReviveClearsTheBottomRowsOnceAndTheCollapseScoresAsACombo) {
    Board b;
    Art art = Full();
    // The special cubes sit in a row the revive clears, so the power-up and black counts must drop
    // back to 0 with them.
    art[6] = "RCDBoo";  // row 2
    RisingGame(b, 1, art);
    b.bm->Score = 40;
    b.bm->TopEnd();
    b.StepSeconds(2);  // the end screen is up
    b.bm->ReviveRequest();
    EXPECT_FALSE(b.bm->revieving);
    EXPECT_TRUE(b.bm->revieved);
    EXPECT_FALSE(b.bm->gameOver);
    EXPECT_FALSE(b.bm->canDraw);
    EXPECT_FALSE(b.bm->reviveCounting);
    EXPECT_FALSE(b.sc->EndUI->gameObject().activeSelf());
    EXPECT_EQ(b.sc->EndUI->alpha, 0.0f);
    EXPECT_FALSE(b.reviveButton->activeSelf());
    EXPECT_TRUE(b.restButton->activeSelf());
    EXPECT_TRUE(b.bm->pwrButton->gameObject().activeSelf());
    EXPECT_EQ(b.endPanel->sprite, "return");
    EXPECT_EQ(b.Text(b.bm->scoreTxt), "40");
    // Rows 0 to 5 are cleared and the top three still hang in place; the collapse has yet to run.
    EXPECT_EQ(b.Occupancy(), (Art{"oooooo", "oooooo", "oooooo", "......", "......", "......", "......", "......",
                                  "......"}));
    EXPECT_EQ(b.bm->powerupCount, 0);
    EXPECT_EQ(b.bm->blackCount, 0);

    ASSERT_TRUE(b.SettleUntilTraceable());
    // Six emptied rows at 30 points each add 180, giving 220.
    EXPECT_EQ(b.bm->Score, 40 + 6 * 30);
    EXPECT_EQ(b.Text(b.bm->comboTxt), "Combo x6");
    EXPECT_EQ(b.store.GetInt("upAch"), 6);
    EXPECT_EQ(b.bm->upAch, 6);
    // The three rows that were left fell to the bottom, and a row rose under them.
    EXPECT_EQ(b.Occupancy(5), (Art{"......", "oooooo", "oooooo", "oooooo", "oooooo"}));

    // A second loss in the same game offers no revive.
    b.bm->TopEnd();
    // The revive is used up for this game, so the end screen goes straight to its final state with
    // no countdown.
    EXPECT_FALSE(b.bm->IsRoutineRunning("ReviveCountdown"));
    EXPECT_EQ(b.Text(b.bm->scoreTxt), "");
    EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "");
    EXPECT_TRUE(b.restButton->activeSelf());
}

TEST(BoardRising, StaticReviveClearsFiveRowsAndRefillsThem) {
    Board b;
    StaticGame(b, Full());
    b.bm->Score = 12;
    b.bm->NoFitEnd();
    b.bm->ReviveRequest();
    EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "Best 12");  // the loss had just stored 12
    // Five rows of six cubes are gone, leaving 24.
    EXPECT_EQ(b.CountOn(), 54 - 30);
    ASSERT_TRUE(b.SettleUntilTraceable());
    EXPECT_EQ(b.CountOn(), 54);
    // Static rows score 25 each: 12 + 125 = 137.
    EXPECT_EQ(b.bm->Score, 12 + 5 * 25);
}

TEST(BoardRising, AMissedTraceIsPutBackAndTheThirdMissShowsTheHint) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo", "oooooo"});
    auto miss = [&] {
        // Two cubes apart from each other: no offered shape looks like that.
        b.At(0, 0)->OnPointerDown();
        b.At(2, 1)->OnPointerEnter();
        b.At(0, 0)->OnPointerUp();
    };
    miss();
    EXPECT_TRUE(b.bm->canDraw);
    EXPECT_TRUE(b.bm->CubesToCut.empty());
    EXPECT_FALSE(b.At(0, 0)->drawed);
    EXPECT_EQ(b.At(2, 1)->mr->color, b.bm->cubeStColor);
    EXPECT_EQ(b.CountOn(), 18);
    miss();
    EXPECT_FALSE(b.bm->nomTuto->activeSelf());
    miss();
    EXPECT_TRUE(b.bm->nomTuto->activeSelf());
    EXPECT_TRUE(b.bm->tutoTxt->gameObject().activeSelf());
    EXPECT_EQ(b.Text(b.bm->tutoTxt), "Draw same shapes with same rotation");

    // A fourth miss before the reset shows nothing new; 3 s after the third the hint goes.
    b.bm->nomTuto->SetActive(false);
    miss();
    EXPECT_FALSE(b.bm->nomTuto->activeSelf());
    // The count stops at 3, so further misses cannot bring the hint up again before the reset.
    EXPECT_EQ(b.bm->noMatchCounter, 3);
    b.StepSeconds(3.1);
    EXPECT_EQ(b.bm->noMatchCounter, 0);
    EXPECT_EQ(b.Text(b.bm->tutoTxt), "");
    EXPECT_FALSE(b.bm->tutoTxt->gameObject().activeSelf());
}

// Misses are still counted during the tutorial, but the hint stays hidden. NoMacth normally hands
// tracing back, and must not do so once the game is over.
TEST(BoardRising, MissesGiveNoHintDuringTheTutorialAndNoTracingAfterTheEnd) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo"});
    b.bm->tutoing = true;
    for (int i = 0; i < 3; ++i) {
        b.bm->canDraw = false;
        b.bm->NoMacth();
    }
    EXPECT_FALSE(b.bm->nomTuto->activeSelf());
    EXPECT_EQ(b.bm->noMatchCounter, 3);

    b.bm->gameOver = true;
    b.bm->canDraw = false;
    b.bm->NoMacth();
    EXPECT_FALSE(b.bm->canDraw);
}

TEST(BoardRising, ASuccessfulCutResetsTheMissCount) {
    Board b;
    RisingGame(b, 1, {"oooooo", "oooooo", "oooooo"});
    b.bm->NoMacth();
    b.bm->NoMacth();
    EXPECT_EQ(b.bm->noMatchCounter, 2);
    // A single cube matches the one-cell block on offer, so this cut succeeds and the count
    // towards the hint starts over.
    b.Cut({{0, 1}});
    EXPECT_EQ(b.bm->noMatchCounter, 0);
}

}  // namespace
