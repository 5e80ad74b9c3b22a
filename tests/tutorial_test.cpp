// The tutorial of the block-shape puzzle in its scene as built: who gets it, its three steps
// with their captions, offered shapes and hands in both modes, how it ends, and what leaving
// it half way leaves behind; and the pointing loop of the hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/HandMove.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

const std::vector<std::string> kSquare = {"(0, 0)", "(1, 0)", "(1, 1)", "(0, 1)"};
const std::vector<std::string> kEss = {"(0, 0)", "(1, 0)", "(1, 1)", "(2, 1)"};
const std::vector<std::string> kJay = {"(0, 0)", "(1, 0)", "(2, 0)", "(2, 1)"};
const std::vector<std::string> kFull(9, "oooooo");
const std::vector<std::string> kFourRows = {"......", "......", "......", "......", "......",
                                            "oooooo", "oooooo", "oooooo", "oooooo"};

bool Shown(eng::SceneObject* o) { return o && o->activeSelf(); }
bool Shown(eng::Component* c) { return c && c->gameObject().activeSelf(); }

std::vector<bool> OfferShown(SceneHarness& h) {
    std::vector<bool> out;
    for (BlockParent* t : h.sc().CurrMinos) out.push_back(t->OnDisplay());
    return out;
}

struct ModeCase {
    const char* name;
    bool rising;
    std::vector<std::pair<std::string, int>> stored;
    double handDelay;
    std::vector<float> offerX;
    std::vector<std::string> board;
    const char* step2;
    const char* step3;
};

const ModeCase kModes[] = {
    // A first launch goes straight into the rising game.
    {"rising", true, {}, 0.8, {-0.1f, 2.0f, 4.1f}, kFourRows, "Don't let the blocks surpass the top",
     "Fill the bar on top to complete stages"},
    // A player with a stage but no static best gets it in the static mode.
    {"static", false, {{PrefKeys::Stage, 1}}, 0.5, {0.0f, 2.1f, 4.2f}, kFull, "Try to clear rows to get combo",
     "Clear rows and columns to spawn new blocks"},
};

void StartTutorial(SceneHarness& h, const ModeCase& m) {
    if (m.rising) h.StepSeconds(1.0);
    else StartGame(h, "StatcMode");
}

// Lays the board out afresh and traces one of the tutorial's shapes at the bottom left.
void TraceOnFreshBoard(SceneHarness& h, const ModeCase& m, const std::vector<std::string>& cubes) {
    ASSERT_TRUE(h.StepUntil([&] { return h.bm().canDraw; }));
    LayBoard(h, m.board);
    h.Trace(cubes);
    ASSERT_FALSE(h.bm().canDraw) << "the trace did not match";
}

}  // namespace

TEST(Tutorial, RunsItsThreeStepsWithTheCaptionsOfEachMode) {
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(m.name);
        SceneHarness h("Stackrise", 1, m.stored);
        StartTutorial(h, m);
        BoardManager& bm = h.bm();
        ShapeChecker& sc = h.sc();

        // Step 1: only the middle of the three fixed shapes, its caption and its hand.
        ASSERT_TRUE(bm.tutoing);
        EXPECT_EQ(bm.tetMode, m.rising);
        EXPECT_EQ(bm.handed, 2);
        ASSERT_EQ(OfferIndices(h), (std::vector<int>{13, 20, 22}));
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(sc.CurrMinos[k]->transform().position(), eng::Vec3(m.offerX[k], 0.5f, 9.5f));
        EXPECT_EQ(OfferShown(h), (std::vector<bool>{false, true, false}));
        EXPECT_TRUE(Shown(bm.tutoTxt));
        EXPECT_EQ(h.TextOf("tutoTxt"), "Draw these shapes below to erase");
        EXPECT_TRUE(Shown(bm.hand0St));
        EXPECT_FALSE(Shown(bm.hand2) || Shown(bm.hand3) || Shown(bm.hand));
        EXPECT_FALSE(Shown(bm.pwrButton));
        EXPECT_EQ(h.TextOf("bestScoreTxt"), "");

        // Step 2: the square matched; the left shape and, a moment later, its hand.
        TraceOnFreshBoard(h, m, kSquare);
        EXPECT_EQ(bm.handed, 3);
        EXPECT_EQ(OfferIndices(h), (std::vector<int>{13, 22}));
        EXPECT_EQ(OfferShown(h), (std::vector<bool>{true, false}));
        EXPECT_EQ(h.TextOf("tutoTxt"), m.step2);
        EXPECT_FALSE(Shown(bm.hand0St));
        h.StepSeconds(m.handDelay - 0.1);
        EXPECT_FALSE(Shown(bm.hand2));
        h.StepSeconds(0.15);
        EXPECT_TRUE(Shown(bm.hand2));

        // Step 3: the ess matched; the right shape, and its hand placed over the board.
        TraceOnFreshBoard(h, m, kEss);
        EXPECT_EQ(bm.handed, 4);
        EXPECT_EQ(OfferIndices(h), (std::vector<int>{22}));
        EXPECT_EQ(OfferShown(h), (std::vector<bool>{true}));
        EXPECT_EQ(h.TextOf("tutoTxt"), m.step3);
        EXPECT_FALSE(Shown(bm.hand2));
        EXPECT_FLOAT_EQ(bm.hand3->transform.position().y, -1.63f);
        EXPECT_FLOAT_EQ(bm.hand3->transform.position().z, 3.28f);
        h.StepSeconds(m.handDelay - 0.1);
        EXPECT_FALSE(Shown(bm.hand3));
        h.StepSeconds(0.15);
        EXPECT_TRUE(Shown(bm.hand3));

        // Step 4: the jay matched; ready, the power-up is back, and 2.5 s later it is all gone.
        TraceOnFreshBoard(h, m, kJay);
        EXPECT_FALSE(bm.tutoing);
        EXPECT_EQ(bm.tutoed, 1);
        EXPECT_EQ(h.TextOf("tutoTxt"), "You are ready!");
        EXPECT_FALSE(Shown(bm.hand3));
        EXPECT_TRUE(Shown(bm.pwrButton));
        h.StepSeconds(2.4);
        EXPECT_EQ(h.TextOf("tutoTxt"), "You are ready!");
        h.StepSeconds(0.2);
        EXPECT_EQ(bm.handed, 0);
        EXPECT_FALSE(Shown(bm.tutoTxt));
        EXPECT_EQ(h.TextOf("tutoTxt"), "");
        for (eng::SceneObject* hand : {bm.hand0, bm.hand0St, bm.hand, bm.hand2, bm.hand3, bm.nomTuto})
            EXPECT_FALSE(Shown(hand)) << hand->name;
        // After the tutorial the offer is refilled as in any game.
        EXPECT_EQ(OfferIndices(h).size(), 3u);
        EXPECT_TRUE(sc.Filled);
    }
}

// Started in the levels mode, the tutorial keeps only its first step's offer of the middle
// shape: no caption, no hands, and a match does not lead on to the next step.
TEST(Tutorial, InTheLevelsModeItNeverGoesPastItsFirstStep) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}});
    StartGame(h, "LevelsMode");
    BoardManager& bm = h.bm();
    ASSERT_TRUE(bm.levelMode);
    SetOffer(h, {13, 20, 22});
    bm.TutoN();
    h.StepSeconds(0.5);

    EXPECT_EQ(bm.handed, 1);
    EXPECT_EQ(OfferShown(h), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(Shown(bm.pwrButton));
    EXPECT_FALSE(Shown(bm.tutoTxt));
    EXPECT_FALSE(Shown(bm.hand0St));

    TraceOnFreshBoard(h, kModes[0], kSquare);
    h.StepSeconds(1.0);
    EXPECT_EQ(bm.handed, 1);
    EXPECT_EQ(OfferIndices(h), (std::vector<int>{13, 22}));
    EXPECT_EQ(OfferShown(h), (std::vector<bool>{false, false}));
    EXPECT_FALSE(Shown(bm.tutoTxt));
    for (eng::SceneObject* hand : {bm.hand0St, bm.hand2, bm.hand3}) EXPECT_FALSE(Shown(hand)) << hand->name;
}

TEST(Tutorial, IsDueInEachModeUntilThatModeHasProgress) {
    struct Case {
        int stage, staticBest;
        const char* mode;
        bool tutorial;
        const char* best;
    };
    const Case cases[] = {
        {1, 0, "EndlessMode", false, "Best 0"},
        {1, 0, "StatcMode", true, ""},
        {0, 5, "EndlessMode", true, ""},
        {0, 5, "StatcMode", false, "Best 5"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.mode) + " with stage " + std::to_string(tc.stage) + ", static best " +
                     std::to_string(tc.staticBest));
        SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, tc.stage}, {PrefKeys::HighScoreSt, tc.staticBest}});
        StartGame(h, tc.mode);
        BoardManager& bm = h.bm();
        EXPECT_EQ(bm.tutoing, tc.tutorial);
        EXPECT_EQ(h.TextOf("bestScoreTxt"), tc.best);
        EXPECT_EQ(Shown(bm.tutoTxt), tc.tutorial);
        EXPECT_EQ(Shown(bm.hand0St), tc.tutorial);
        EXPECT_EQ(Shown(bm.pwrButton), !tc.tutorial);
        EXPECT_EQ(OfferShown(h), tc.tutorial ? (std::vector<bool>{false, true, false})
                                             : (std::vector<bool>{true, true, true}));
    }
}

TEST(Tutorial, LeavingItHalfWayLeavesNothingBehindAndTheNextGameStartsItAfresh) {
    const ModeCase& m = kModes[1];  // static: due; the rising mode is not, at stage 1
    SceneHarness h("Stackrise", 1, m.stored);
    StartTutorial(h, m);
    BoardManager& bm = h.bm();
    TraceOnFreshBoard(h, m, kSquare);
    ASSERT_EQ(bm.handed, 3);

    // Home before the second hand shows: its call is dropped with the caption.
    ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
    h.Tap("Starter");
    h.StepSeconds(1.0);
    ASSERT_TRUE(Shown(h.sc().homeUI));
    EXPECT_FALSE(bm.tutoing);
    EXPECT_FALSE(Shown(bm.tutoTxt));
    EXPECT_FALSE(Shown(bm.hand2));

    h.Tap("EndlessMode");
    h.StepSeconds(1.5);
    EXPECT_FALSE(bm.tutoing);
    EXPECT_FALSE(Shown(bm.tutoTxt));
    for (eng::SceneObject* hand : {bm.hand0St, bm.hand2, bm.hand3}) EXPECT_FALSE(Shown(hand)) << hand->name;

    // A new static game (the card itself would go on with the one left): the tutorial
    // starts again at its first step.
    h.Tap("Starter");
    h.StepSeconds(1.0);
    h.Tap("StatcMode new");
    h.Step();
    h.Tap("NewGameStart");
    h.StepSeconds(1.0);
    EXPECT_TRUE(bm.tutoing);
    EXPECT_EQ(bm.handed, 2);
    EXPECT_EQ(h.TextOf("tutoTxt"), "Draw these shapes below to erase");
    EXPECT_TRUE(Shown(bm.hand0St));
}

TEST(HandMove, PointsTowardItsCubeAndBackWithAPressWhileShown) {
    eng::Engine engine;
    HandMove* hand = nullptr;
    engine.RegisterScene("Hands", [&](eng::Scene& s) {
        eng::SceneObject* o = s.CreateObject("hand");
        o->transform.localPosition = eng::Vec3(2, 0, 3);
        hand = o->AddComponent<HandMove>();
        hand->toward = eng::Vec3(-0.5f, 0.0f, 1.0f);
    });
    ASSERT_TRUE(engine.LoadSceneNow("Hands"));
    eng::Transform& t = hand->transform();
    const int frames = static_cast<int>(hand->period * 30 + 0.5f);

    // One loop: from rest to the cube and back, pressing only at the cube.
    float farthest = 0, smallest = 1;
    std::vector<eng::Vec3> loop;
    for (int i = 0; i < frames; ++i) {
        engine.StepFrame();
        const eng::Vec3 off = t.position() - eng::Vec3(2, 0, 3);
        const float reach = glm::dot(off, hand->toward) / glm::dot(hand->toward, hand->toward);
        EXPECT_NEAR(glm::length(off - hand->toward * reach), 0.0f, 1e-5f);  // on the line to the cube
        EXPECT_GE(reach, -1e-5f);
        EXPECT_LE(reach, 1 + 1e-5f);
        if (t.localScale.x < 1) {
            EXPECT_NEAR(reach, 1.0f, 1e-5f);
        }
        farthest = std::max(farthest, reach);
        smallest = std::min(smallest, t.localScale.x);
        loop.push_back(t.position());
    }
    EXPECT_NEAR(farthest, 1.0f, 1e-5f);
    EXPECT_NEAR(smallest, hand->pressScale, 0.01f);
    EXPECT_NEAR(glm::length(loop.back() - eng::Vec3(2, 0, 3)), 0.0f, 1e-5f);  // rests at the end
    // And again, the same way.
    for (int i = 0; i < frames; ++i) {
        engine.StepFrame();
        EXPECT_NEAR(glm::length(t.position() - loop[static_cast<std::size_t>(i)]), 0.0f, 1e-4f);
    }

    // Placed elsewhere while shown, it points from there; hidden, it stands at its rest point.
    t.SetPosition(eng::Vec3(4, 0, 1));
    for (int i = 0; i < frames / 2; ++i) engine.StepFrame();
    const eng::Vec3 off = t.position() - eng::Vec3(4, 0, 1);
    EXPECT_GT(glm::length(off), 0.1f);
    EXPECT_LE(glm::length(off), glm::length(hand->toward) + 1e-5f);
    hand->gameObject().SetActive(false);
    EXPECT_EQ(t.position(), eng::Vec3(4, 0, 1));
    EXPECT_EQ(t.localScale, eng::Vec3(1));
}
