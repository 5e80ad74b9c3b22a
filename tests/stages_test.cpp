// Stages, coins and the row power-up in the block-shape puzzle's scene as built: coins fill the
// stage bar, a full bar completes the stage (the rising game ends in success, the static game
// goes on with a longer bar), the fifth stage asks for a review, and cuts charge the power-up
// that blasts the row of a tapped cube.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/render/Camera.h"
#include "engine/services/GameServices.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

using Prefs = std::vector<std::pair<std::string, int>>;

const std::vector<std::string> kSquare = {"(0, 0)", "(1, 0)", "(1, 1)", "(0, 1)"};
const std::vector<std::string> kEss = {"(0, 0)", "(1, 0)", "(1, 1)", "(2, 1)"};
const std::vector<std::string> kJay = {"(0, 0)", "(1, 0)", "(2, 0)", "(2, 1)"};

// Four full plain rows at the bottom, the rest empty.
const std::vector<std::string> kFourRows = {"......", "......", "......", "......", "......",
                                            "oooooo", "oooooo", "oooooo", "oooooo"};

int CubesOn(BoardManager& bm) {
    int n = 0;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) n += bm.allBlocks[c][r]->activeSelf() ? 1 : 0;
    return n;
}

eng::Slider& Bar(SceneHarness& h) { return *h.sc().ProgressSlider; }

// Sends n coins from a cube's place and lets them land and the glow run its stage check.
void LandCoins(SceneHarness& h, int n) {
    for (int i = 0; i < n; ++i) h.bm().MoveDrop(eng::Vec3(2.0f, 0.0f, 1.0f));
    h.StepSeconds(1.0);
}

}  // namespace

TEST(StageBar, MaximumAndCaptionFollowTheModeAndEachCoinAddsFive) {
    struct Case {
        const char* mode;
        int storedStage;
        const char* label;
        const char* atStart;
        const char* afterThreeCoins;
    };
    const Case cases[] = {
        {"EndlessMode", 0, "Stage 1", "0/80", "15/80"},   {"EndlessMode", 9, "Stage 10", "0/260", "15/260"},
        {"EndlessMode", 10, "Stage 11", "0/280", "15/280"}, {"EndlessMode", 11, "Stage 12", "0/290", "15/290"},
        {"StatcMode", 4, "Stage 1", "0/100", "15/100"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.mode) + " at stored stage " + std::to_string(tc.storedStage));
        // A static best keeps the home screen up (and the tutorial away) even at stage 0.
        SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, tc.storedStage}, {PrefKeys::HighScoreSt, 10}});
        StartGame(h, tc.mode);
        EXPECT_EQ(h.TextOf("curLvlTxt"), tc.label);
        EXPECT_EQ(h.TextOf("nxtLvlTxt"), tc.atStart);
        LandCoins(h, 3);
        EXPECT_EQ(h.TextOf("nxtLvlTxt"), tc.afterThreeCoins);
        EXPECT_FALSE(h.bm().lvlCompleted);
    }
}

TEST(StageBar, CoinsFlyToTheBarWithTheScenesEaseThenGoBackToTheirPool) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, 1}});
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    const eng::Vec3 from(1.0f, 0.0f, 2.0f);
    bm.MoveDrop(from);
    eng::SceneObject* coin = bm.pooledCoinDrops.front();
    ASSERT_TRUE(coin->activeSelf());
    EXPECT_EQ(bm.pooledCoinDrops.size(), 9u);
    const eng::Quat turned = eng::EulerDegrees(-90.0f, -180.0f, 0.0f);
    EXPECT_NEAR(std::abs(glm::dot(coin->transform.rotation(), turned)), 1.0f, 1e-5f);

    // Part way through the flight the ease decides how far it got.
    const eng::Vec3 to = bm.StageBarPoint();
    h.Step(8);
    const float along = glm::length(coin->transform.position() - from) / glm::length(to - from);
    EXPECT_NEAR(along, eng::EaseValue(bm.moveEase, (8.0f / 30.0f) / 0.5f), 0.02f);
    EXPECT_EQ(Bar(h).value(), 0.0f);

    h.StepSeconds(0.3);
    EXPECT_EQ(Bar(h).value(), 5.0f);
    EXPECT_TRUE(bm.glowing);
    // The coin meets the bar where the player sees it.
    eng::Camera* cam = eng::Camera::Main(*h.engine.activeScene());
    const eng::Vec3 seen = cam->WorldToScreenPoint(coin->transform.position(), {540, 960});
    const eng::Vec2 barCentre = bm.sliderBGImage->gameObject().GetComponent<eng::RectTransform>()->screenRect.Center();
    EXPECT_NEAR(seen.x, barCentre.x, 1.0f);
    EXPECT_NEAR(seen.y, barCentre.y, 1.0f);

    h.StepSeconds(0.5);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_FALSE(bm.glowing);
}

TEST(StageBar, OneGlowAtATimeTintsTheBarAndFadesBack) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, 1}});
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    bm.MoveDrop(eng::Vec3(0.0f));
    h.Step(3);
    bm.MoveDrop(eng::Vec3(0.0f));
    h.Step(15);  // both landed, the second during the glow of the first
    EXPECT_TRUE(bm.glowing);
    EXPECT_EQ(Bar(h).value(), 10.0f);
    EXPECT_NE(bm.sliderBGImage->color, bm.sliderBGColor);

    ASSERT_TRUE(h.StepUntil([&] { return !bm.glowing; }, 0.5));
    // The second coin started no glow of its own: none follows.
    for (int i = 0; i < 20; ++i) {
        h.Step();
        ASSERT_FALSE(bm.glowing);
    }
    EXPECT_EQ(bm.sliderBGImage->color, bm.sliderBGColor);
}

TEST(Stages, SixteenCutCubesCompleteTheFirstRisingStage) {
    SceneHarness h("Stackrise");  // first launch: stage 0 with the tutorial
    h.StepSeconds(1.0);
    BoardManager& bm = h.bm();
    ASSERT_TRUE(bm.tutoing);
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "0/80");

    // The tutorial's three shapes, then one more square: four cubes each.
    const std::vector<std::vector<std::string>> traces = {kSquare, kEss, kJay, kSquare};
    for (std::size_t i = 0; i < traces.size(); ++i) {
        SCOPED_TRACE("trace " + std::to_string(i));
        ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
        h.StepSeconds(0.6);  // the offer refills after the tutorial
        LayBoard(h, kFourRows);
        if (i == 3) SetOffer(h, {20});
        h.Trace(traces[i]);
        ASSERT_FALSE(bm.canDraw) << "the trace did not match";
        if (i < 3) {
            ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
            EXPECT_FALSE(bm.lvlCompleted);
            EXPECT_EQ(h.TextOf("nxtLvlTxt"), std::to_string(20 * (i + 1)) + "/80");
        }
    }
    ASSERT_TRUE(h.StepUntil([&] { return bm.lvlCompleted; }, 3));
    EXPECT_FALSE(bm.canDraw);
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "80/80");
    EXPECT_EQ(h.TextOf("endScoreTxt"), "Stage 1 Completed");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Stage), 1);
    EXPECT_EQ(h.TextOf("highSTxt"), "Stage\n2");
    EXPECT_EQ(h.Comp<eng::Image>("endScorePanel")->sprite, "PlayImg");
    // A first stage always beats a best of 0.
    EXPECT_EQ(h.TextOf("bestScoreTxt"), "New Best!");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScore), bm.Score);
    EXPECT_FALSE(bm.reviveButton->activeSelf());
    EXPECT_TRUE(bm.restButton->activeSelf());
    EXPECT_FALSE(bm.pwrButton->gameObject().activeSelf());
    EXPECT_EQ(bm.pwrSliderImg->fillAmount, 0.0f);

    // The success screen, then its restart plays the next stage.
    h.StepSeconds(1.5);
    ASSERT_TRUE(h.sc().EndUI->gameObject().activeSelf());
    h.Tap("LEndUI");
    h.StepSeconds(1.5);
    EXPECT_FALSE(h.sc().EndUI->gameObject().activeSelf());
    EXPECT_FALSE(bm.lvlCompleted);
    EXPECT_FALSE(bm.tutoing);
    EXPECT_EQ(h.TextOf("curLvlTxt"), "Stage 2");
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "0/100");
}

TEST(Stages, ARisingStageCompletesOnlyOnAFullBarAndCoinsBeyondItAreLost) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, 1}, {PrefKeys::HighScore, 40}});
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    Bar(h).SetValue(85);
    LandCoins(h, 2);
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "95/100");
    EXPECT_FALSE(bm.lvlCompleted);

    bm.Score = 40;  // equal to the best: not a new one
    LandCoins(h, 3);
    EXPECT_EQ(Bar(h).value(), 100.0f);
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "100/100");
    EXPECT_TRUE(bm.lvlCompleted);
    EXPECT_EQ(h.TextOf("endScoreTxt"), "Stage 2 Completed");
    EXPECT_EQ(h.TextOf("bestScoreTxt"), "Best 40");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScore), 40);

    // More coins change nothing: the stage is complete once.
    LandCoins(h, 4);
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "100/100");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Stage), 2);
}

TEST(Stages, ANewBestAtAStageCompletionIsShownAndStored) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, 1}, {PrefKeys::HighScore, 40}});
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    bm.Score = 41;
    LandCoins(h, 20);
    ASSERT_TRUE(bm.lvlCompleted);
    EXPECT_EQ(h.TextOf("bestScoreTxt"), "New Best!");
    EXPECT_EQ(bm.highScore, 41);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScore), 41);
}

TEST(Stages, AStaticStageEmptiesTheBarLengthensItAndPlayGoesOn) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}});
    StartGame(h, "StatcMode");
    BoardManager& bm = h.bm();
    struct Step {
        int coins;
        const char* caption;
        const char* label;
        const char* combo;
    };
    // Two coins more than the bar holds: they are lost, the next bar starts empty.
    const Step steps[] = {{22, "0/110", "Stage 2", "Stage 1 Completed"}, {22, "0/120", "Stage 3", "Stage 2 Completed"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.label);
        LandCoins(h, st.coins);
        EXPECT_EQ(Bar(h).value(), 0.0f);
        EXPECT_EQ(h.TextOf("nxtLvlTxt"), st.caption);
        EXPECT_EQ(h.TextOf("curLvlTxt"), st.label);
        EXPECT_EQ(h.TextOf("comboTxt"), st.combo);
        eng::SceneObject& combo = bm.comboTxt->gameObject();
        EXPECT_TRUE(combo.activeSelf());
        EXPECT_EQ(combo.parent()->transform.position(), eng::Vec3(2.5f, 0.0f, 4.5f));
        EXPECT_FALSE(bm.lvlCompleted);
        EXPECT_TRUE(bm.canDraw);
        EXPECT_FALSE(h.sc().EndUI->gameObject().activeSelf());
    }
    EXPECT_EQ(bm.stage, 2);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Stage), 0);  // only the rising mode stores stages
    // A coin after the step counts on the new bar.
    LandCoins(h, 1);
    EXPECT_EQ(h.TextOf("nxtLvlTxt"), "5/120");
}

TEST(Stages, OnlyTheCompletionThatMakesStageFiveAsksForAReview) {
    struct Case {
        int storedStage;
        bool asks;
    };
    for (const Case tc : {Case{3, false}, Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE("stored stage " + std::to_string(tc.storedStage));
        SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, tc.storedStage}});
        std::unique_ptr<eng::GameServices> services = eng::GameServices::InMemory();
        services->Attach(h.engine);
        StartGame(h, "EndlessMode");
        BoardManager& bm = h.bm();
        bm.MoveDrop(eng::Vec3(0.0f));
        Bar(h).SetValue(Bar(h).maxValue);
        h.StepSeconds(0.95);  // landed, glowed, checked
        ASSERT_TRUE(bm.lvlCompleted);
        EXPECT_EQ(bm.IsRoutineRunning("StartTheReview"), tc.asks);
        // The request reaches the review service 2 s later.
        h.StepSeconds(1.5);
        EXPECT_EQ(bm._reviewManager, nullptr);
        h.StepSeconds(0.6);
        EXPECT_EQ(bm._reviewManager != nullptr, tc.asks);
    }

    // The static mode counts its stages afresh in every game: the fifth of a game asks.
    SceneHarness h("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}});
    StartGame(h, "StatcMode");
    BoardManager& bm = h.bm();
    for (int completed = 1; completed <= 6; ++completed) {
        SCOPED_TRACE("static stage " + std::to_string(completed));
        LandCoins(h, static_cast<int>(Bar(h).maxValue) / 5);
        ASSERT_EQ(bm.stage, completed);
        EXPECT_EQ(bm.IsRoutineRunning("StartTheReview"), completed == 5);
        h.StepSeconds(1.5);  // a request started here has run its course by the next stage
    }
}

TEST(RowPowerup, FiveCutsLeaveItChargingAndTheSixthMakesItReady) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}});
    StartGame(h, "StatcMode");
    BoardManager& bm = h.bm();
    ASSERT_FALSE(bm.pwrButton->interactable);
    struct After {
        int cuts;
        float charge;
        bool ready;
    };
    const After table[] = {{1, 0.17f, false}, {5, 0.85f, false}, {6, 1.0f, true}, {7, 1.0f, true}};
    int cuts = 0;
    for (const After& a : table) {
        for (; cuts < a.cuts; ++cuts) {
            SetOffer(h, {0});  // a single cube: one tap is a cut
            // Along the diagonal, so no row empties.
            h.Tap(BoardManager::SlotName(cuts % 6, cuts));
            ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
        }
        SCOPED_TRACE(std::to_string(a.cuts) + " cuts");
        EXPECT_NEAR(bm.pwrSliderImg->fillAmount, a.charge, 1e-4f);
        EXPECT_EQ(bm.pwrButton->interactable, a.ready);
        EXPECT_EQ(bm.pwrImg->gameObject().activeSelf(), a.ready);
    }
}

TEST(RowPowerup, ARowBlastInTheRisingModeCostsNoRise) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, 2}});
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
    std::vector<std::string> board = kFourRows;
    board[7] = "oobooo";  // row 1 holds a black cube: it picks its row like any other
    LayBoard(h, board);
    bm.blackCount = 1;
    bm.PwrTuto();
    ASSERT_TRUE(bm.pwrButton->interactable);

    h.Tap("pwrButton");
    EXPECT_TRUE(bm.rowPwrActivated);
    EXPECT_FALSE(bm.canDraw);
    EXPECT_TRUE(bm.arrows->activeSelf());
    EXPECT_EQ(bm.pwrSliderImg->fillAmount, 0.0f);
    EXPECT_FALSE(bm.pwrButton->interactable);

    h.Tap("(2, 1)");
    EXPECT_FALSE(bm.arrows->activeSelf());
    EXPECT_TRUE(bm.rowPwrActivated);  // in the rising mode it stays armed through the blast
    // A second tap during the blast picks no second row.
    h.Tap("(0, 0)");
    EXPECT_TRUE(bm.allBlocks[0][0]->activeSelf());

    ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
    EXPECT_FALSE(bm.rowPwrActivated);
    EXPECT_EQ(CubesOn(bm), 18);  // four rows less the blasted one, and no row rose
    h.StepSeconds(2.0);
    EXPECT_EQ(CubesOn(bm), 18);
    EXPECT_EQ(bm.powerupCount, 0);
    EXPECT_EQ(bm.Score, 25 + 5 * 2);  // the row scored as a cleared row at stage 2
}

TEST(RowPowerup, TheButtonWaitsWhileATurnIsRunning) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::Stage, 2}});
    StartGame(h, "EndlessMode");
    BoardManager& bm = h.bm();
    ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
    LayBoard(h, kFourRows);
    bm.PwrTuto();
    SetOffer(h, {20});
    h.Trace(kSquare);
    ASSERT_FALSE(bm.canDraw);
    h.Tap("pwrButton");
    EXPECT_FALSE(bm.rowPwrActivated);
    EXPECT_FALSE(bm.arrows->activeSelf());

    // The turn ends as usual, with a rise, and the charge is still there to use.
    ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
    EXPECT_EQ(CubesOn(bm), 24 - 4 + 6);
    EXPECT_EQ(bm.pwrSliderImg->fillAmount, 1.0f);
    EXPECT_TRUE(bm.pwrButton->interactable);
    h.Tap("pwrButton");
    EXPECT_TRUE(bm.rowPwrActivated);
    EXPECT_TRUE(bm.arrows->activeSelf());
}

TEST(RowPowerup, PowAddRaisesTheBlackCountUntilTheNextCut) {
    SceneHarness h("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}});
    StartGame(h, "StatcMode");
    BoardManager& bm = h.bm();
    const int before = bm.blackCount;
    bm.PowAdd();
    EXPECT_EQ(bm.blackCount, before + 2);
    SetOffer(h, {0});
    h.Tap("(3, 3)");
    ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
    EXPECT_FALSE(bm.powAdded);
    EXPECT_EQ(bm.blackCount, before + 1);
}
