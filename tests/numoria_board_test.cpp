// The number puzzle's board through the real input path: scene start, the selection and
// removal drags, the cut and its score, the settle and the rise, and a selection left over
// from an earlier target.
#include "numoria_fixture.h"

#include "game/numoria/NumoriaRules.h"

using numtest::Numoria;

namespace {
std::string Slot(int c, int r) { return BoardManagerB::SlotName(c, r); }
}  // namespace

TEST(NumoriaBoard, SceneStartsAClassicGameOnOneFullBottomRow) {
    Numoria n;
    ASSERT_NE(n.bm, nullptr);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 9; ++r) {
            eng::SceneObject* o = n.bm->SlotAt(c, r);
            EXPECT_EQ(o->name, Slot(c, r));
            EXPECT_EQ(o->activeSelf(), r == 0) << o->name;
        }
    EXPECT_TRUE(n.bm->classicFall && n.bm->tetMode && !n.bm->timeMode);
    EXPECT_EQ(n.bm->height, 1);
    EXPECT_TRUE(n.bm->canDraw);
    // The first target of a game sums two of the five cubes.
    EXPECT_GE(n.bm->numberGoal, 2);
    EXPECT_LE(n.bm->numberGoal, 10);
    EXPECT_EQ(n.h.TextOf("numberGoalTxt"), std::to_string(n.bm->numberGoal));
    // Each cube's picture names its number.
    CubeManB* cube = n.At(2, 0);
    EXPECT_EQ(cube->mr->sprite, "num" + std::to_string(cube->number));
}

TEST(NumoriaBoard, AddingDragShowsTheSumAndCutsOnTheTarget) {
    Numoria n;
    n.SetBoard({"34125"});
    n.SetGoal(7);
    const int before = n.bm->Score;
    n.h.Down(Slot(0, 0));
    EXPECT_EQ(n.h.TextOf("numberCurrentTxt"), "3 <");
    EXPECT_EQ(n.bm->numberCurrentTxt->color, NumoriaRules::kSumUnder);
    EXPECT_EQ(n.h.TextOf("numberGoalTxt"), "      7");
    EXPECT_EQ(n.At(0, 0)->mr->color, n.At(0, 0)->highlColor);
    n.h.Move(Slot(1, 0));
    // The cut came at once: both cubes off, (k + T) x 1 scored, touch off for the chain.
    EXPECT_FALSE(n.bm->SlotAt(0, 0)->activeSelf() && n.bm->SlotAt(0, 0)->name == "(0, 0)" && n.At(0, 0)->number == 3);
    EXPECT_EQ(n.bm->Score, before + (2 + 7));
    EXPECT_FALSE(n.bm->canDraw);
    n.h.Up();
    ASSERT_TRUE(n.RunChain());
    // The settle and the rise: a full new bottom row under what was left, lifted by one.
    EXPECT_EQ(n.CubesOn(), 3 + 5);
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(n.bm->On(c, 0));
    EXPECT_TRUE(n.bm->canDraw);
    EXPECT_EQ(n.bm->CubesToCut.size(), 0u);
}

TEST(NumoriaBoard, RestingFingerSelectsOnce) {
    Numoria n;
    n.SetBoard({"34125"});
    n.SetGoal(9);
    n.h.Down(Slot(0, 0));
    n.h.Step(20);
    EXPECT_EQ(n.bm->numberCurrent, 3);
    EXPECT_EQ(n.bm->CubesToCut.size(), 1u);
}

TEST(NumoriaBoard, OverSumStaysRedAndARemovingDragTakesCubesOut) {
    Numoria n;
    n.SetBoard({"43125"});
    n.SetGoal(6);
    n.h.Trace({Slot(0, 0), Slot(1, 0)});
    EXPECT_EQ(n.h.TextOf("numberCurrentTxt"), "7 >");
    EXPECT_EQ(n.bm->numberCurrentTxt->color, NumoriaRules::kSumOver);
    EXPECT_EQ(n.bm->CubesToCut.size(), 2u);  // nothing is cut, the selection survives the release

    // A drag that starts on the 3 removes it, and then only removes.
    n.h.Down(Slot(1, 0));
    EXPECT_EQ(n.h.TextOf("numberCurrentTxt"), "4 <");
    EXPECT_FALSE(n.At(1, 0)->drawed);
    EXPECT_EQ(n.At(1, 0)->mr->color, CubeManB::kWhite);
    n.h.Move(Slot(2, 0));
    EXPECT_FALSE(n.At(2, 0)->drawed);
    EXPECT_EQ(n.bm->numberCurrent, 4);
    n.h.Up();
}

TEST(NumoriaBoard, RemovingACubeCanCompleteTheMatch) {
    Numoria n;
    n.SetBoard({"42135"});
    n.SetGoal(5);
    n.h.Trace({Slot(0, 0), Slot(1, 0), Slot(2, 0)});
    EXPECT_EQ(n.bm->numberCurrent, 7);
    const int before = n.bm->Score;
    n.h.Down(Slot(1, 0));
    // The 4 and the 1 are cut: two cubes for target 5.
    EXPECT_EQ(n.bm->Score, before + 2 + 5);
    EXPECT_FALSE(n.bm->SlotAt(0, 0)->activeSelf());
    EXPECT_TRUE(n.bm->SlotAt(1, 0)->activeSelf());
    EXPECT_FALSE(n.bm->SlotAt(2, 0)->activeSelf());
    n.h.Up();
}

TEST(NumoriaBoard, GapUnderThreeCubesFallsBeforeTheRise) {
    Numoria n;
    n.SetBoard({"1....", "1....", "1....", "5....", "11111"});
    n.SetGoal(5);
    n.h.Trace({Slot(0, 1)});
    ASSERT_TRUE(n.RunChain());
    // Column 0: the bottom cube, the three that fell, lifted by the new row.
    for (int r = 0; r <= 4; ++r) EXPECT_TRUE(n.bm->On(0, r)) << r;
    EXPECT_FALSE(n.bm->On(0, 5));
    for (int r = 0; r < 9; ++r)
        EXPECT_FLOAT_EQ(n.bm->SlotAt(0, r)->transform.localPosition.z, static_cast<float>(r)) << r;
}

TEST(NumoriaBoard, ANewTargetDropsTheLiveSelectionWhole) {
    Numoria n;
    n.SetBoard({"34125"});
    n.SetGoal(11);
    n.h.Trace({Slot(0, 0), Slot(1, 0)});
    CubeManB* picked = n.At(0, 0);
    ASSERT_TRUE(picked->drawed);
    n.bm->NewGoal();
    EXPECT_FALSE(picked->drawed);
    EXPECT_EQ(picked->mr->color, CubeManB::kWhite);
    EXPECT_EQ(n.bm->numberCurrent, 0);
    EXPECT_TRUE(n.bm->CubesToCut.empty());
    // Picking it again for the new target adds its number to a sum that starts at 0.
    n.SetGoal(20);
    n.h.Trace({Slot(0, 0)});
    EXPECT_EQ(n.bm->numberCurrent, 3);
}

TEST(NumoriaBoard, TouchThatBeganOnAControlNeverSelects) {
    Numoria n({{"HighScoreB", 50}, {"LangState", 2}});
    n.SetBoard({"34125"});
    n.SetGoal(9);
    // The corner button lies over the board's lower left; a press there is the button's.
    n.h.Down("bButton");
    n.h.Move(Slot(0, 0));
    EXPECT_TRUE(n.bm->CubesToCut.empty());
}
