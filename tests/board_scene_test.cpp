// The board in the real "Stackrise" scene, played through the real input path: a traced
// shape is cut and its row collapses, and a lost game is revived from the end screen.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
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

}  // namespace
