// The board in the real "Stackrise" scene, played through the real input path: a traced
// shape is cut and its row collapses, a lost game is revived from the end screen, and the
// score milestones are passed one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}};
constexpr int kThreeAcross = 3;

int CountOn(BoardManager& bm) {
    int n = 0;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) n += bm.allBlocks[c][r]->activeSelf() ? 1 : 0;
    return n;
}

TEST(BoardScene, ATracedShapeIsCutAndItsEmptiedRowCollapses) {
    SceneHarness h("Stackrise", 3, kReturning);
    StartGame(h, "StatcMode");
    BoardManager& bm = h.bm();
    std::vector<std::string> rows(8, "oooooo");
    rows.push_back("ooo...");
    LayBoard(h, rows);
    bm.NeighboursFill();
    SetOffer(h, {kThreeAcross});
    eng::SceneObject* cut = bm.allBlocks[1][0];

    h.Trace({"(0, 0)", "(1, 0)", "(2, 0)"});
    EXPECT_FALSE(bm.canDraw);
    h.StepSeconds(3.0);
    EXPECT_TRUE(bm.canDraw);
    EXPECT_EQ(bm.Score, 3 + 25);
    // The scene sets the erase setting, so a cleared row starts a combo.
    ASSERT_TRUE(bm.eraseMode);
    EXPECT_EQ(h.TextOf("scoreTxt"), "28+1");
    EXPECT_EQ(h.TextOf("comboTxt"), "Combo x1");
    EXPECT_EQ(CountOn(bm), 54);
    // The cut row's objects came back as the fresh top row, named after their new slots.
    EXPECT_EQ(bm.allBlocks[1][8], cut);
    EXPECT_EQ(cut->name, "(1, 8)");
    EXPECT_TRUE(h.Obj("(1, 8)")->activeSelf());
}

TEST(BoardScene, TheReviveButtonBringsALostStaticGameBack) {
    SceneHarness h("Stackrise", 4, kReturning);
    StartGame(h, "StatcMode");
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    bm.Score = 40;
    bm.NoFitEnd();
    h.StepSeconds(2.0);
    ASSERT_TRUE(sc.EndUI->gameObject().activeSelf());
    EXPECT_EQ(h.TextOf("endScoreTxt"), "NEW HIGHSCORE!\n40");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScoreSt), 40);

    h.Tap("ReviveRequest");
    EXPECT_TRUE(bm.revieved);
    EXPECT_FALSE(bm.gameOver);
    EXPECT_FALSE(sc.EndUI->gameObject().activeSelf());
    EXPECT_EQ(CountOn(bm), 54 - 30);
    h.StepSeconds(5.0);
    EXPECT_EQ(CountOn(bm), 54);
    EXPECT_EQ(bm.Score, 40 + 5 * 25);
    EXPECT_TRUE(bm.canDraw);
    EXPECT_EQ(h.TextOf("bestScoreTxt"), "Best 40");
}

// Each cut cube checks the next score milestone: reaching it moves on to the one after (the
// last stays) and notes a new rising best for the leaderboard; one point short does neither.
TEST(BoardScene, EachScoreMilestoneIsPassedAtItsScoreAndNotOnePointBefore) {
    const std::vector<int> milestones = {500, 1000, 2000, 3000, 4000, 5000};
    SceneHarness h("Stackrise", 6, {{PrefKeys::Stage, 1}});  // no tutorial; a cube scores stage + 1 = 2
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    ShapeChecker& sc = h.sc();
    ASSERT_EQ(bm.achScores, milestones);
    struct Case {
        int shortBy;  // points below the milestone after the cut
        bool passed;
    };
    for (std::size_t k = 0; k < milestones.size(); ++k) {
        for (const Case& c : {Case{1, false}, Case{0, true}}) {
            const int score = milestones[k] - c.shortBy;
            SCOPED_TRACE("milestone " + std::to_string(milestones[k]) + ", score " + std::to_string(score));
            ASSERT_TRUE(bm.canDraw);
            LayBoard(h, {"......", "......", "......", "......", "......", "......", "......", "oooooo", "oooooo"});
            bm.height = 2;
            bm.NeighboursFill();
            SetOffer(h, {0, 3, 5});
            bm.Score = score - 2;
            bm.nextScore = static_cast<int>(k);
            sc.achScore = 0;
            h.Trace({"(2, 0)"});
            h.StepSeconds(3.0);
            EXPECT_EQ(bm.Score, score);
            const int next = c.passed ? std::min<int>(static_cast<int>(k) + 1, 5) : static_cast<int>(k);
            EXPECT_EQ(bm.nextScore, next);
            EXPECT_EQ(sc.achScore, c.passed ? score : 0);
        }
    }
}

}  // namespace
