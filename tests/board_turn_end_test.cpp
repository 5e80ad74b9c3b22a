// How a turn hands the board back: tracing returns only through the fit check (so a board
// where nothing fits ends the game or raises a row instead of waiting for a trace that cannot
// be made), a stage the coins complete during a cut is completed once, a rising game ends
// once (lost or completed), and a new game never inherits what the last one left running:
// moves, half-done collapses, a trace cut short.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 1}};

bool Chain(BoardManager& bm) {
    for (const char* r : {"CheckCutting", "PreDecreaseFullRow", "PreDecreaseFullColumn", "DecreaseFullRow",
                          "DecreaseFullColumn", "DecreaseRowCo", "IncreaseFullRow"})
        if (bm.IsRoutineRunning(r)) return true;
    return false;
}

TEST(BoardTurnEnd, SettlesWhereNothingFitsGoOnThroughTheFitCheck) {
    struct Case {
        const char* what;
        const char* mode;
        std::vector<std::string> board;  // top row first
        bool powerBlast;
        bool rises, ends;
    };
    const std::vector<std::string> lowBlack = {"......", "......", "......", "......", "......",
                                               "......", "bbbbbb", "bbbbbb", "bbbbbb"};
    const Case cases[] = {
        // The rising mode's power blast costs no rise, but a board it leaves unplayable must.
        {"power blast, rising", "EndlessMode", lowBlack, true, true, false},
        // The static mode's gravity settle used to allow tracing with no shape able to fit.
        {"gravity settle, static", "StatcMode", std::vector<std::string>(9, "bbbbbb"), false, false, true},
    };
    for (const Case& c : cases) {
        SceneHarness h("Stackrise", 3, kReturning);
        StartGame(h, c.mode);
        BoardManager& bm = h.bm();
        LayBoard(h, c.board);
        SetOffer(h, {1, 3});
        h.sc().Filled = false;
        bm.canDraw = false;
        bm.rowPwrActivated = c.powerBlast;
        bm.StartRoutine("DecreaseRowCo", bm.DecreaseRowCo());
        h.StepSeconds(0.5);
        EXPECT_FALSE(bm.rowPwrActivated) << c.what;
        EXPECT_FALSE(bm.canDraw) << c.what;
        EXPECT_EQ(bm.IsRoutineRunning("IncreaseFullRow"), c.rises) << c.what;
        EXPECT_EQ(bm.gameOver, c.ends) << c.what;
    }
}

TEST(BoardTurnEnd, AStageCompletedDuringACutIsCompletedOnce) {
    SceneHarness h("Stackrise", 3, kReturning);
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    const int stage = bm.stage, lvlNum = bm.lvlNum;
    // Landing coins have completed the stage (StageAdd) while this cut still runs.
    bm.lvlCompleted = true;
    bm.canDraw = false;
    bm.CubesToCut = {bm.allBlocks[0][0]};
    bm.CCutting();
    h.StepSeconds(0.5);
    EXPECT_EQ(bm.lvlNum, lvlNum);
    EXPECT_EQ(bm.stage, stage);
    EXPECT_TRUE(bm.lvlCompleted);
    EXPECT_FALSE(sc.IsRoutineRunning("LvlEndUI"));
    EXPECT_FALSE(Chain(bm));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::LvlNum), 0);
}

// A rising game ends once, as a loss or as a completed stage, whichever comes first; the
// other never follows. Two ends would start two end screens, and the second would come up over
// the next game with its revive offer.
TEST(BoardTurnEnd, ARisingGameEndsOnceWhenItsLastCoinsFillTheBarAroundALoss) {
    enum class Way { TopCheck, NoFitInFlight, NoFitAfterStage };
    struct Case {
        const char* what;
        Way way;
        bool lost, completed;
    };
    const Case cases[] = {
        // The cut leaves a cube in the top row while its coins are still on their way: the
        // top check hears the stage check first.
        {"topped out with the bar filling", Way::TopCheck, false, true},
        // Nothing fits any more before the coins land: a lost game completes nothing.
        {"no fit with coins in the air", Way::NoFitInFlight, true, false},
        // The stage was complete before the fit check found nothing: it is not lost as well.
        {"no fit after the stage completed", Way::NoFitAfterStage, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneHarness h("Stackrise", 3, kReturning);
        StartGame(h, "EndlessMode");
        BoardManager& bm = h.bm();
        ShapeChecker& sc = h.sc();
        sc.ProgressSlider->SetValue(sc.ProgressSlider->maxValue - 15);
        if (c.way == Way::TopCheck) {
            // Column 5 stands full to the top; the square at the left cuts nothing from it.
            LayBoard(h, {".....o", ".....o", ".....o", ".....o", ".....o", ".....o", ".....o", "oo...o", "oo...o"});
            bm.NeighboursFill();
            SetOffer(h, {20});
            h.Trace({"(0, 0)", "(1, 0)", "(1, 1)", "(0, 1)"});
            ASSERT_FALSE(bm.canDraw) << "the square did not match";
        } else if (c.way == Way::NoFitInFlight) {
            for (int i = 0; i < 3; ++i) bm.MoveDrop(eng::Vec3(2.0f, 0.0f, 1.0f));
            bm.NoFitEnd();
        } else {
            for (int i = 0; i < 3; ++i) bm.MoveDrop(eng::Vec3(2.0f, 0.0f, 1.0f));
            ASSERT_TRUE(h.StepUntil([&] { return bm.lvlCompleted; }, 2));
            bm.NoFitEnd();
        }
        ASSERT_TRUE(h.StepUntil([&] { return sceneops::Shown(sc.EndUI) && sc.EndUI->alpha >= 1 && !sc.goin; }, 5));
        h.StepSeconds(1.5);  // every coin landed and checked
        EXPECT_EQ(bm.gameOver, c.lost);
        EXPECT_EQ(bm.lvlCompleted, c.completed);
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::Stage), c.completed ? 2 : 1);

        // The end screen leads into the next game, and no end screen follows it there.
        if (sceneops::Shown(bm.reviveButton)) h.Tap("ContinueEnd");
        h.Tap("LEndUI");
        ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw && !sceneops::Shown(sc.EndUI); }, 5));
        h.StepSeconds(3.0);
        EXPECT_FALSE(sceneops::Shown(sc.EndUI));
        EXPECT_TRUE(bm.canDraw);
        EXPECT_FALSE(bm.gameOver);
    }
}

TEST(BoardTurnEnd, ANewGameStopsTheLastTurnAndPutsEveryCubeOnItsOwnSlot) {
    SceneHarness h("Stackrise", 3, kReturning);
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    LayBoard(h, {"......", "......", "......", "......", "......", "oooooo", "oooooo", "......", "oooooo"});
    bm.NeighboursFill();
    bm.height = 4;
    // A collapse halfway: rows shifted down, the emptied row not yet back on top.
    bm.StartRoutine("DecreaseFullRow", bm.DecreaseFullRow());
    h.Step(5);
    ASSERT_TRUE(Chain(bm));
    // A trace the end cut short.
    bm.CubesToCut.push_back(bm.allBlocks[5][0]);
    bm.drawin = true;

    bm.Restart();
    h.Step();
    EXPECT_FALSE(Chain(bm));
    EXPECT_TRUE(bm.CubesToCut.empty());
    EXPECT_FALSE(bm.drawin);
    std::set<const eng::SceneObject*> distinct;
    for (int c = 0; c < BoardManager::kColumns; ++c) {
        for (int r = 0; r < BoardManager::kRows; ++r) {
            const eng::SceneObject* o = bm.allBlocks[c][r];
            ASSERT_NE(o, nullptr);
            distinct.insert(o);
            EXPECT_EQ(o->name, BoardManager::SlotName(c, r));
            EXPECT_EQ(o->transform.localPosition, eng::Vec3(c, 0, r)) << o->name;
            EXPECT_FALSE(o->GetComponent<CubeMan>()->decreasing) << o->name;
        }
    }
    EXPECT_EQ(distinct.size(), 54u);
    h.StepSeconds(1.0);
    EXPECT_TRUE(bm.canDraw);
    EXPECT_EQ(bm.allBlocks[0][0]->transform.localPosition, eng::Vec3(0, 0, 0));
}

}  // namespace
