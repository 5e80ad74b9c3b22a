// Board setup: scene start, the three modes and what each lays out, neighbour lists, effect
// pools, stop and restart, night mode and the scene switches.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace {

using boardtest::Board;

// Scans upward from row 0 and stops at the first empty row, so it gives the number of full rows
// resting on the floor, 0 for an empty board and -1 if a partly filled row comes first. Cubes
// floating above the first empty row are not seen; a test that must exclude them also checks
// CountOn.
int RowsFilledFromBottom(const Board& b) {
    int rows = 0;
    for (int r = 0; r < 9; ++r) {
        int on = 0;
        for (int c = 0; c < 6; ++c) on += b.On(c, r) ? 1 : 0;
        if (on == 6) rows = r + 1;
        else if (on != 0) return -1;  // a partly filled row: not a start layout
        else break;
    }
    return rows;
}

TEST(BoardSetup, FirstLaunchStartsARisingGameWithTheTutorial) {
    Board b;
    b.Load();
    EXPECT_TRUE(b.bm->tetMode);
    EXPECT_FALSE(b.bm->staticMode);
    EXPECT_TRUE(b.bm->tutoing);
    EXPECT_FALSE(b.sc->homeUI->gameObject().activeSelf());
    EXPECT_EQ(RowsFilledFromBottom(b), 3);
    // Three full rows of six make 18, so this total also rules out stray cubes above the gap where
    // the row scan stopped.
    EXPECT_EQ(b.CountOn(), 18);
    EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "");
    EXPECT_TRUE(b.bm->reviveCaption->activeSelf());

    // The grid was built column by column, bottom row first, and named after its slots.
    for (int c = 0; c < 6; ++c) {
        for (int r = 0; r < 9; ++r) {
            eng::SceneObject* o = b.bm->allBlocks[c][r];
            // The fixture's list runs up one column before starting the next, so column 2, row 3
            // is cube 2 * 9 + 3 = 21. Comparing pointers shows the grid holds these very objects,
            // not lookalikes with the right name.
            EXPECT_EQ(o, &b.cubes[static_cast<std::size_t>(c * 9 + r)]->gameObject());
            EXPECT_EQ(o->name, BoardManager::SlotName(c, r));
            EXPECT_EQ(o->transform.localPosition, eng::Vec3(c, 0, r));
        }
    }
    EXPECT_TRUE(b.bm->blocks.empty());

    b.StepSeconds(0.3);
    EXPECT_EQ(b.Text(b.bm->tutoTxt), "Draw these shapes below to erase");
}

TEST(BoardSetup, ReturningPlayerSeesTheHomeScreenWithStoredValues) {
    Board b;
    // The store is filled before Load because the scene reads it while starting. 37 and 420 are
    // distinct so that a label or field fed from the wrong key would show.
    b.store.SetInt("Stage", 0);
    b.store.SetInt("HighScoreSt", 1);
    b.store.SetInt("HighScoreB", 37);
    b.store.SetInt("HighScore", 420);
    b.store.SetInt("upAch", 4);
    b.Load();
    EXPECT_TRUE(b.sc->homeUI->gameObject().activeSelf());
    EXPECT_FALSE(b.bm->tetMode);
    // The stage is stored counting from 0 and shown counting from 1, so a stored 0 reads as stage
    // 1. The best scores are shown as stored.
    EXPECT_EQ(b.Text(b.bm->highSTxt), "Stage\n1");
    EXPECT_EQ(b.Text(b.bm->highStTxt), "Best\n1");
    EXPECT_EQ(b.Text(b.bm->highSMathTxt), "Best\n37");
    EXPECT_EQ(b.bm->highScore, 420);
    EXPECT_EQ(b.bm->upAch, 4);
}

// One stored stage and what the rising mode must make of it. Over these rows the bar is 80 + 20
// per stage up to stage 10, so stage 7 gives 80 + 140 = 220, and the step from 10 to 11 adds only
// 10. Stage 1 starts with four rows, the later ones with five. The label is the stored stage plus
// one.
struct RisingCase {
    int storedStage;
    int rowsFilled;
    float barMax;
    const char* caption;
    const char* stageLabel;
};

TEST(BoardSetup, RisingModeLayoutAndBarFollowTheStoredStage) {
    const RisingCase cases[] = {
        {1, 4, 100, "0/100", "Stage 2"}, {2, 5, 120, "0/120", "Stage 3"}, {7, 5, 220, "0/220", "Stage 8"},
        {9, 5, 260, "0/260", "Stage 10"}, {10, 5, 280, "0/280", "Stage 11"}, {11, 5, 290, "0/290", "Stage 12"},
    };
    for (const RisingCase& tc : cases) {
        SCOPED_TRACE("stage " + std::to_string(tc.storedStage));
        // Each case gets a board of its own, so nothing an earlier stage set up can satisfy the
        // checks of the next.
        Board b;
        b.LoadReturning(tc.storedStage);
        b.bm->EndlessMode();
        EXPECT_EQ(RowsFilledFromBottom(b), tc.rowsFilled);
        // The height stays 3 although four or five rows are filled, so it must not be taken for
        // the number of rows on the board.
        EXPECT_EQ(b.bm->height, 3);
        EXPECT_EQ(b.bm->stage, tc.storedStage);
        EXPECT_FLOAT_EQ(b.sc->ProgressSlider->maxValue, tc.barMax);
        EXPECT_EQ(b.Text(b.bm->nxtLvlTxt), tc.caption);
        EXPECT_EQ(b.Text(b.bm->curLvlTxt), tc.stageLabel);
        EXPECT_EQ(b.sc->onerLimit, 7);
        EXPECT_TRUE(b.bm->gravityPowered);
        EXPECT_FALSE(b.bm->tutoing);
        EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "Best 0");
    }
}

TEST(BoardSetup, EraseSceneStartsTheRisingModeWithTheLowerLimit) {
    // The erase setting goes in through the fixture's callback. With it the same rising mode ends
    // up with a limit of 4, where the layout test above gets 7.
    Board b(7, [](Board& x) { x.bm->eraseMode = true; });
    b.LoadReturning(3);
    b.bm->EndlessMode();
    EXPECT_EQ(b.sc->onerLimit, 4);
}

TEST(BoardSetup, StaticModeFillsTheWholeBoard) {
    Board b;
    b.store.SetInt("HighScoreSt", 12);
    b.LoadReturning(4);
    b.bm->StatcMode();
    EXPECT_EQ(b.CountOn(), 54);
    // The stored rising stage of 4 must not leak into this mode: stage, bar and label all start
    // from 0, and the best score comes from the static mode's own key.
    EXPECT_EQ(b.bm->stage, 0);
    EXPECT_FALSE(b.bm->gravityPowered);
    EXPECT_FLOAT_EQ(b.sc->ProgressSlider->maxValue, 100);
    EXPECT_EQ(b.Text(b.bm->nxtLvlTxt), "0/100");
    EXPECT_EQ(b.Text(b.bm->curLvlTxt), "Stage 1");
    EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "Best 12");
    EXPECT_EQ(b.sc->onerLimit, 5);
}

TEST(BoardSetup, ModesAreRefusedDuringAScreenTransition) {
    Board b;
    b.LoadReturning(1);
    // With the flag up both calls have to return before they touch the mode flags. They run on one
    // board, so neither may slip through after the other.
    b.sc->goin = true;
    b.bm->EndlessMode();
    b.bm->StatcMode();
    EXPECT_FALSE(b.bm->tetMode);
    EXPECT_FALSE(b.bm->staticMode);
}

TEST(BoardSetup, LevelsModeBarAndSupplyLimitFollowTheLevelNumber) {
    struct Case {
        int lvlNum;
        float barMax;
        int onerLimit;
    };
    // The bar needs 20 per level up to level 4 and 15 per level from 5 on, so it dips from 80 to
    // 75 there, and it stops growing at 15 * 10 = 150. The supply limit changes at levels 10 and
    // 15; the rows on both sides of each change pin the boundary.
    const Case cases[] = {{3, 60, 99}, {4, 80, 99}, {5, 75, 99}, {9, 135, 99}, {10, 150, 4}, {12, 150, 4},
                          {14, 150, 4}, {15, 150, 13}, {20, 150, 13}};
    for (const Case& tc : cases) {
        SCOPED_TRACE("level " + std::to_string(tc.lvlNum));
        Board b;
        b.LoadReturning(1);
        // 99 is a marker: it is still there after LevelsMode for levels below 10, which shows that
        // those levels leave the limit as they found it.
        b.sc->onerLimit = 99;
        b.bm->lvlNum = tc.lvlNum;
        b.bm->LevelsMode();
        EXPECT_TRUE(b.bm->levelMode);
        EXPECT_FALSE(b.bm->scoreTxt->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(b.sc->ProgressSlider->maxValue, tc.barMax);
        EXPECT_EQ(b.sc->onerLimit, tc.onerLimit);
        EXPECT_EQ(b.Text(b.bm->curLvlTxt), std::to_string(tc.lvlNum));
        // Here this label holds the next level's number, while in the rising and static modes the
        // same label holds the bar's progress, such as 0/100.
        EXPECT_EQ(b.Text(b.bm->nxtLvlTxt), std::to_string(tc.lvlNum + 1));
    }
}

TEST(BoardSetup, NeighboursAreLeftRightBelowAboveWithinTheBoard) {
    Board b;
    b.LoadReturning(1);
    b.bm->StatcMode();
    auto slot = [&](int c, int r) { return b.bm->allBlocks[c][r]; };
    using List = std::vector<eng::SceneObject*>;
    // The lists are compared in order: left, right, below, above. A side beyond the edge is left
    // out, not stored as null, so a corner has two entries.
    EXPECT_EQ(b.At(0, 0)->Neighbours, (List{slot(1, 0), slot(0, 1)}));
    EXPECT_EQ(b.At(5, 8)->Neighbours, (List{slot(4, 8), slot(5, 7)}));
    EXPECT_EQ(b.At(2, 3)->Neighbours, (List{slot(1, 3), slot(3, 3), slot(2, 2), slot(2, 4)}));
    EXPECT_EQ(b.At(5, 0)->Neighbours, (List{slot(4, 0), slot(5, 1)}));

    // Switched-off neighbours still count; a switched-off cube keeps its old list.
    b.At(1, 3)->gameObject().SetActive(false);
    b.At(4, 4)->gameObject().SetActive(false);
    const List before = b.At(4, 4)->Neighbours;
    // Emptying the list by hand makes a skipped cube visible: a refill would put four entries
    // back, so a list still empty afterwards means NeighboursFill passed over it.
    b.At(4, 4)->Neighbours.clear();
    b.bm->NeighboursFill();
    EXPECT_EQ(b.At(2, 3)->Neighbours.front(), slot(1, 3));
    EXPECT_TRUE(b.At(4, 4)->Neighbours.empty());
    EXPECT_EQ(before.size(), 4u);
}

TEST(BoardSetup, PoolsStartFilledAndGrowByOneWhenAllAreBusy) {
    Board b;
    b.LoadReturning(1);
    EXPECT_EQ(b.bm->pooledParts.size(), 5u);
    EXPECT_EQ(b.bm->pooledEffectParts.size(), 5u);
    EXPECT_EQ(b.bm->pooledCoinDrops.size(), 9u);

    std::vector<eng::SceneObject*> handed;
    for (int i = 0; i < 6; ++i) {
        eng::SceneObject* burst = b.bm->GetPooledPart();
        ASSERT_NE(burst, nullptr);
        EXPECT_FALSE(burst->activeSelf());
        // The pool tells a busy copy by its being switched on, and handing one out does not switch
        // it on. Without this line the loop would get the same copy six times and the pool would
        // not grow past five.
        burst->SetActive(true);
        handed.push_back(burst);
    }
    EXPECT_EQ(b.bm->pooledParts.size(), 6u);
    EXPECT_EQ(handed[5], b.bm->pooledParts[5]);
    for (int i = 0; i < 6; ++i) b.bm->GetPooledEffectPart()->SetActive(true);
    EXPECT_EQ(b.bm->pooledEffectParts.size(), 6u);

    // Once an effect has played and switched itself off, its copy is handed out again.
    b.StepSeconds(1.0);
    EXPECT_EQ(b.bm->GetPooledPart(), handed[0]);
    EXPECT_EQ(b.bm->pooledParts.size(), 6u);
}

TEST(BoardSetup, NightModeSwitchedTwiceReturnsEveryColour) {
    Board b;
    b.LoadReturning(1);
    b.bm->StatcMode();
    const eng::Color day = b.bm->TileParents[0]->sprites[0]->color;
    EXPECT_EQ(day, b.bm->TileParents[0]->bgColors[2]);

    b.bm->nightModeSwitch();
    EXPECT_TRUE(b.bm->nightMode);
    EXPECT_EQ(b.bm->TileParents[4]->sprites[2]->color, b.bm->TileParents[4]->bgColors[0]);
    EXPECT_EQ(b.bm->menuImages[0]->color, eng::Color::Rgb255(15, 88, 147));
    // OrjColor is called before the cube's colour is read, here and after the second switch, so
    // the test does not depend on the switch itself repainting the cubes.
    b.At(0, 0)->OrjColor();
    EXPECT_EQ(b.At(0, 0)->mr->color, eng::Color::Rgb255(214, 239, 255));

    b.bm->nightModeSwitch();
    EXPECT_FALSE(b.bm->nightMode);
    EXPECT_EQ(b.bm->TileParents[4]->sprites[2]->color, day);
    EXPECT_EQ(b.bm->menuImages[1]->color, eng::Color::Rgb255(62, 140, 214));
    b.At(0, 0)->OrjColor();
    EXPECT_EQ(b.At(0, 0)->mr->color, b.bm->cubeStColor);
}

TEST(BoardSetup, StopSessionEmptiesTheBoardAndItsMarks) {
    Board b;
    b.LoadReturning(1);
    b.bm->StatcMode();
    b.SetBoard({"oooooo", "oRCDBo"});
    b.bm->rowPwrActivated = true;
    b.bm->StopSession();
    EXPECT_EQ(b.CountOn(), 0);
    EXPECT_FALSE(b.bm->canDraw);
    EXPECT_FALSE(b.bm->rowPwrActivated);
    EXPECT_FALSE(b.bm->handCl->activeSelf());
    EXPECT_EQ(b.bm->blackCount, 0);
    // This walks the cubes themselves, since a mark is kept on the cube and would survive its
    // being switched off, then turn up when the cube is used again.
    for (CubeMan* k : b.cubes) EXPECT_FALSE(k->rowPow || k->columnPow || k->BlackBlock || k->DoubleBlock);
}

TEST(BoardSetup, RestartReentersTheModeAndForgetsTheLastGame) {
    Board b;
    b.LoadReturning(2);
    b.bm->EndlessMode();
    // Leave marks and per-game state behind, as a lost game does.
    b.SetBoard({"RCCRRR", "......", "......", "......", "......", "oooooo", "oooooo", "oooooo"});
    b.bm->Score = 77;
    b.bm->gameOver = true;
    b.bm->revieved = true;
    b.bm->upCleared = 3;
    b.bm->Restart();
    EXPECT_TRUE(b.bm->tetMode);
    EXPECT_FALSE(b.bm->gameOver);
    EXPECT_FALSE(b.bm->revieved);
    EXPECT_EQ(b.bm->Score, 0);
    EXPECT_EQ(b.bm->upCleared, 0);
    EXPECT_EQ(b.Text(b.bm->scoreTxt), "0");
    EXPECT_TRUE(b.reviveButton->activeSelf());
    EXPECT_FALSE(b.restButton->activeSelf());
    // The stored stage is still 2, so the new game must lay five rows, as in the stage table
    // above.
    EXPECT_EQ(RowsFilledFromBottom(b), 5);
    // No switched-off cube carries a mark into the new game.
    for (CubeMan* k : b.cubes)
        if (!k->gameObject().activeSelf()) {
            EXPECT_FALSE(k->rowPow || k->columnPow);
        }
}

TEST(BoardSetup, SceneSwitchesLoadTheirScenesByName) {
    struct Case {
        const char* target;
        void (BoardManager::*call)();
    };
    const Case cases[] = {{"BlockCutErase", &BoardManager::LoadBlacks}, {"Stackrise", &BoardManager::LoadInfinite}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.target);
        Board b;
        b.engine.RegisterScene("BlockCutErase", [](eng::Scene&) {});
        b.LoadReturning(1);
        // The marker is made by hand and no scene builds it, so its loss proves a real reload. The
        // name alone could not: in the second case Stackrise loads itself and the active name
        // stays the same.
        b.engine.activeScene()->CreateObject("marker");
        (b.bm->*tc.call)();
        EXPECT_NE(b.engine.activeScene()->FindAny("marker"), nullptr);  // a load waits for the frame's end
        b.Step(1);
        EXPECT_EQ(b.engine.activeScene()->FindAny("marker"), nullptr);
        EXPECT_EQ(b.engine.activeSceneName(), tc.target);
    }
}

TEST(BoardSetup, MathLevelFadesTheCoverInThenLoadsTheNumberPuzzle) {
    Board b;
    b.engine.RegisterScene("Numoria", [](eng::Scene&) {});
    b.LoadReturning(1);
    eng::SceneObject* o = b.engine.activeScene()->CreateObject("mathPanel");
    eng::FadePanel* cover = b.bm->mathPanel = o->AddComponent<eng::FadePanel>();
    cover->alpha = 0;
    // The cover starts hidden and fully clear, so both its appearing and its alpha below are the
    // work of MathLevel.
    o->SetActive(false);
    b.bm->MathLevel();
    EXPECT_TRUE(o->activeSelf());
    b.Step(4);
    // The first step runs with the call, then one per frame.
    EXPECT_NEAR(cover->alpha, 5 * 4.0f / 30.0f, 1e-4);
    EXPECT_EQ(b.engine.activeSceneName(), "Stackrise");
    // 0.98 is passed after eight frames of 4 x 1/30; the load follows at the end of the next.
    ASSERT_TRUE(b.StepUntil([&] { return b.engine.activeSceneName() == "Numoria"; }, 12));
}

}  // namespace
