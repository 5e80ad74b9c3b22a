// Recognition of a finished trace on the real scene: a match cuts the cubes and uses up or
// replaces the shape, a miss is undone with a shake, and a one-cube trace takes the first
// single cube on offer.
#include <gtest/gtest.h>

#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/MainCam.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 1}};
const std::vector<std::string> kPlainBoard(9, "oooooo");

bool On(SceneHarness& h, const char* cube) { return h.Obj(cube)->activeSelf(); }

}  // namespace

TEST(ShapeRecognition, AMatchInTheStaticModeCutsAndUsesUpTheShape) {
    // The same three across, traced either way; the L that is not on offer is a miss.
    for (auto trace : {std::vector<std::string>{"(0, 0)", "(1, 0)", "(2, 0)"},
                       std::vector<std::string>{"(2, 0)", "(0, 0)", "(1, 0)"}}) {
        SceneHarness h("Stackrise", 1, kReturning);
        StartGame(h, "StatcMode");
        LayBoard(h, kPlainBoard);
        SetOffer(h, {1, 3, 5});
        h.Trace(trace);
        EXPECT_EQ(OfferIndices(h), (std::vector<int>{1, 5}));
        EXPECT_FALSE(h.sc().Filled);
        EXPECT_TRUE(h.sc().CubesToCheck.empty());
        h.StepSeconds(0.6);  // the cut, and the used shape's hide
        EXPECT_FALSE(On(h, "(0, 0)"));
        EXPECT_FALSE(h.sc().PrefMinos[3]->OnDisplay());
        EXPECT_TRUE(h.sc().PrefMinos[1]->OnDisplay());
        // Shapes that stay keep their place on screen.
        EXPECT_EQ(h.sc().PrefMinos[5]->transform().position().x, 4.2f);
        h.StepSeconds(1.5);
        EXPECT_TRUE(h.bm().canDraw);
    }
}

TEST(ShapeRecognition, AMissIsUndoneWithAShake) {
    struct Case {
        const char* what;
        std::vector<std::string> trace;
        int shake;
    };
    const Case cases[] = {
        {"the three across turned upright", {"(0, 0)", "(0, 1)", "(0, 2)"}, 3},
        {"a single cube with none on offer", {"(4, 4)"}, 2},
    };
    for (const Case& c : cases) {
        SceneHarness h("Stackrise", 1, kReturning);
        StartGame(h, "StatcMode");
        LayBoard(h, kPlainBoard);
        SetOffer(h, {1, 3, 5});
        h.Trace(c.trace);
        EXPECT_EQ(h.Comp<MainCam>("Main Camera")->shakeMultiplayer, c.shake) << c.what;
        EXPECT_TRUE(h.bm().canDraw) << c.what;
        EXPECT_EQ(h.bm().noMatchCounter, 1) << c.what;
        EXPECT_EQ(OfferIndices(h), (std::vector<int>{1, 3, 5})) << c.what;
        h.StepSeconds(0.5);
        for (auto& cube : c.trace) {
            EXPECT_TRUE(On(h, cube.c_str())) << c.what;
            EXPECT_FALSE(h.Comp<CubeMan>(cube)->drawed) << c.what;
        }
    }
    // A release with nothing traced is a miss of a longer trace.
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    h.bm().CubesToCut.clear();
    h.bm().CutCubes();
    EXPECT_EQ(h.Comp<MainCam>("Main Camera")->shakeMultiplayer, 3);
    EXPECT_TRUE(h.bm().canDraw);
}

TEST(ShapeRecognition, AShapeShownOverAndOverStillMatchesItsExactTrace) {
    // A long game shows the same templates hundreds of times, in every slot; the straight
    // lines were the first to stop matching a trace laid exactly where the fit check put them.
    struct Case {
        int shape;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {27, {"(5, 2)", "(5, 3)", "(5, 4)", "(5, 5)", "(5, 6)"}},  // five up
        {9, {"(1, 3)", "(2, 3)", "(3, 3)", "(4, 3)"}},             // four across
    };
    const float places[] = {ShapeRules::SlotX(0), ShapeRules::SlotX(1), ShapeRules::SlotX(2), ShapeRules::kRescueX};
    for (const Case& c : cases) {
        SceneHarness h("Stackrise", 1, kReturning);
        StartGame(h, "StatcMode");
        LayBoard(h, kPlainBoard);
        BlockParent& shape = *h.sc().PrefMinos[static_cast<std::size_t>(c.shape)];
        h.sc().ShowTemplate(c.shape, places[0]);
        const std::vector<eng::Vec3> firstSteps = shape.diffs;
        for (int k = 0; k < 1000; ++k) h.sc().ShowTemplate(c.shape, places[k % 4]);
        EXPECT_EQ(shape.diffs, firstSteps) << "template " << c.shape;

        SetOffer(h, {c.shape});
        h.Trace(c.trace);
        EXPECT_FALSE(h.bm().canDraw) << "template " << c.shape << " was not cut";
        h.StepSeconds(0.6);
        for (const std::string& cube : c.trace) EXPECT_FALSE(On(h, cube.c_str())) << cube;
    }
}

TEST(ShapeRecognition, OneCubeTraceTakesTheFirstSingleCubeOnOffer) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    LayBoard(h, kPlainBoard);
    SetOffer(h, {1, 0, 34});
    h.Trace({"(3, 3)"});
    // Static mode: the shape hides and leaves the offer; the cube is cut.
    EXPECT_EQ(OfferIndices(h), (std::vector<int>{1, 34}));
    EXPECT_TRUE(h.sc().PrefMinos[0]->OnDisplay());  // still playing its hide
    h.StepSeconds(0.6);
    EXPECT_FALSE(h.sc().PrefMinos[0]->OnDisplay());
    EXPECT_FALSE(On(h, "(3, 3)"));
}

TEST(ShapeRecognition, TheLastShapeUsedRefillsTheOfferHalfASecondLater) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    LayBoard(h, kPlainBoard);
    SetOffer(h, {1});
    h.Trace({"(0, 4)", "(1, 4)"});
    EXPECT_TRUE(h.sc().CurrMinos.empty());
    EXPECT_TRUE(h.sc().IsInvoking("FillMinos"));
    h.StepSeconds(0.5);
    ASSERT_EQ(h.sc().CurrMinos.size(), 3u);
    EXPECT_TRUE(h.sc().Filled);
    h.StepSeconds(2.0);
    EXPECT_TRUE(h.bm().canDraw);
}

TEST(ShapeRecognition, TheRisingModeReplacesAShapeInItsSlot) {
    SceneHarness h("Stackrise", 5, kReturning);
    StartGame(h, "EndlessMode");
    LayBoard(h, {"......", "......", "......", "......", "......", "......", "oooooo", "oooooo", "oooooo"});
    h.bm().height = 3;
    SetOffer(h, {0, 3, 5});
    // A longer shape: a pick from the small and middle shapes takes its slot at once.
    h.Trace({"(0, 0)", "(1, 0)", "(2, 0)"});
    auto offer = OfferIndices(h);
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(offer[0], 0);
    EXPECT_EQ(offer[2], 5);
    EXPECT_LT(offer[1], 25);
    EXPECT_NE(offer[1], 3);
    EXPECT_FALSE(h.sc().PrefMinos[3]->OnDisplay());  // off at once, no hide
    EXPECT_EQ(h.sc().CurrMinos[1]->transform().position(), eng::Vec3(2.1f, 0.5f, 9.5f));
    EXPECT_TRUE(h.sc().Filled);
    h.StepSeconds(2.0);

    // A single cube: its replacement comes from slot 0's range, and the counters move.
    ASSERT_TRUE(h.bm().canDraw);
    const int onerBefore = h.sc().oner;
    h.Trace({"(5, 1)"});
    offer = OfferIndices(h);
    EXPECT_NE(offer[0], 0);
    EXPECT_LT(offer[0], 26);
    EXPECT_FALSE(h.sc().PrefMinos[0]->OnDisplay());
    EXPECT_EQ(h.sc().fourer, offer[0] == 20 ? 0 : 1);
    EXPECT_EQ(h.sc().oner, onerBefore + 1);
}

TEST(ShapeRecognition, TheTutorialUsesUpItsShapesAndShowsTheNext) {
    SceneHarness h("Stackrise");  // first launch
    h.StepSeconds(1.0);
    ASSERT_TRUE(h.bm().tutoing);
    // The middle shape, the square, on the bottom left.
    h.Trace({"(0, 0)", "(1, 0)", "(0, 1)", "(1, 1)"});
    EXPECT_EQ(OfferIndices(h), (std::vector<int>{13, 22}));
    EXPECT_FALSE(h.sc().Filled);
    EXPECT_TRUE(h.sc().PrefMinos[13]->OnDisplay());
    EXPECT_EQ(h.bm().handed, 3);
}

TEST(ShapeSupplyInScene, FillMinosNeverOffersATemplateTwice) {
    SceneHarness h("Stackrise", 11, kReturning);
    StartGame(h, "StatcMode");
    ShapeChecker& sc = h.sc();
    BoardManager& bm = h.bm();
    struct Mode {
        bool rising;
        int height, onerLimit, lo, hi;
    };
    const Mode modes[] = {{false, 9, 5, 0, 35}, {false, 9, 19, 0, 35}, {true, 3, 7, 0, 32}, {true, 7, 40, 11, 32}};
    for (const Mode& m : modes) {
        bm.tetMode = m.rising;
        bm.height = m.height;
        sc.onerLimit = m.onerLimit;
        // A shape still playing its hide (out of the offer) counts as on display: not dealt.
        SetOffer(h, {});
        sc.PrefMinos[23]->gameObject().SetActive(true);
        sc.PrefMinos[23]->Disble();
        for (int round = 0; round < 60; ++round) {
            sc.FillMinos();
            auto offer = OfferIndices(h);
            ASSERT_EQ(offer.size(), 3u);
            EXPECT_TRUE(offer[0] != offer[1] && offer[0] != offer[2] && offer[1] != offer[2]);
            for (int p : offer) {
                EXPECT_GE(p, m.lo);
                EXPECT_LT(p, m.hi);
                EXPECT_NE(p, 23);
                EXPECT_TRUE(sc.PrefMinos[p]->OnDisplay());
            }
            EXPECT_TRUE(sc.Filled);
        }
        h.StepSeconds(0.6);
    }
}

TEST(ShapeRecognition, NameCheckLogsEverySlot) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    LogCapture log;
    h.bm().NameCheck();
    EXPECT_EQ(log.Count("Block ("), 54);
    EXPECT_EQ(log.lines.front(), "Block (0, 0) on the 0, 0");
    EXPECT_EQ(log.lines.back(), "Block (5, 8) on the 5, 8");
}
