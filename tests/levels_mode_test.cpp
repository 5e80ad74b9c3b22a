// The levels mode played from the home screen of the real scene: a level starts on the board
// of the mode the last game ran in, every cut cube moves the level bar by one, and a full bar
// completes the level and offers the next one. A level's points set no best.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"
#include "support/SceneHarness.h"
#include "support/StackriseFixtures.h"

namespace {

// A static best and no stage: the home screen shows, and a rising game would be due its tutorial.
const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}};
constexpr int kFiveAcross = 26;
const std::vector<std::string> kFiveCut = {"(0, 0)", "(1, 0)", "(2, 0)", "(3, 0)", "(4, 0)"};

int CubesOn(BoardManager& bm) {
    int n = 0;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) n += bm.allBlocks[c][r]->activeSelf() ? 1 : 0;
    return n;
}

bool Shown(eng::SceneObject* o) { return o && o->activeSelf(); }

TEST(LevelsMode, ALevelIsPlayedOnTheLastModesBoardAndCompletesAtAFullBar) {
    using Prefs = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* what;
        Prefs stored;
        const char* lastGame;  // the control of the game played before going home, if any
        bool rising;
        int cubesAtStart;
        std::vector<std::string> board;  // laid before each cut, top row first
    };
    const std::vector<std::string> threeRows = {"......", "......", "......", "......", "......",
                                                "......", "oooooo", "oooooo", "oooooo"};
    const Case cases[] = {
        {"after a static game", kReturning, "StatcMode", false, 54, std::vector<std::string>(9, "oooooo")},
        // Stage 0: rows 0 to 2.
        {"after the first launch's game", {}, nullptr, true, 18, threeRows},
        {"no game before", kReturning, nullptr, true, 18, threeRows},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        SceneHarness h("Stackrise", 5, tc.stored);
        BoardManager& bm = h.bm();
        if (tc.lastGame) StartGame(h, tc.lastGame);
        h.StepSeconds(1.0);  // a first launch starts its game by itself
        if (h.sc().gameplayStart) {
            h.Back();
            h.StepSeconds(1.0);
            ASSERT_FALSE(h.sc().gameplayStart);
        }
        h.sc().goin = true;  // refused while a screen transition runs, like the other modes
        bm.LevelsMode();
        EXPECT_FALSE(bm.levelMode);
        h.sc().goin = false;

        StartGame(h, "LevelsMode");
        EXPECT_TRUE(bm.levelMode);
        EXPECT_EQ(bm.tetMode, tc.rising);
        EXPECT_EQ(bm.staticMode, !tc.rising);
        EXPECT_EQ(CubesOn(bm), tc.cubesAtStart);
        // No tutorial, and so not its fixed offer either.
        EXPECT_FALSE(bm.tutoing);
        EXPECT_EQ(h.sc().CurrMinos.size(), 3u);
        EXPECT_NE(OfferIndices(h), (std::vector<int>{13, 20, 22}));
        eng::Slider& bar = *h.sc().ProgressSlider;
        EXPECT_FLOAT_EQ(bar.maxValue, 20);  // level 1
        EXPECT_EQ(h.TextOf("curLvlTxt"), "1");
        EXPECT_EQ(h.TextOf("nxtLvlTxt"), "2");
        EXPECT_EQ(h.TextOf("bestScoreTxt"), "");  // a level shows no score, so no best

        // Four cuts of five cubes fill the bar of level 1; the coins only fly.
        for (int cut = 1; cut <= 4; ++cut) {
            SCOPED_TRACE("cut " + std::to_string(cut));
            ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }));
            LayBoard(h, tc.board);
            bm.NeighboursFill();
            SetOffer(h, {kFiveAcross});
            h.Trace(kFiveCut);
            ASSERT_FALSE(bm.canDraw) << "the trace did not match";
            h.StepSeconds(1.5);  // every coin has landed and its glow has ended
            EXPECT_FLOAT_EQ(bar.value(), 5.0f * cut);
            EXPECT_EQ(h.TextOf("curLvlTxt"), "1");
            EXPECT_EQ(h.TextOf("nxtLvlTxt"), "2");
            if (cut < 4) {
                EXPECT_EQ(bm.lvlNum, 1);
                EXPECT_FALSE(h.prefs.HasKey(PrefKeys::LvlNum));
            }
        }
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::LvlNum), 1);
        EXPECT_EQ(bm.lvlNum, 2);
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::Stage), 0);
        EXPECT_FALSE(bm.canDraw);
        ASSERT_TRUE(h.StepUntil([&] { return Shown(h.Obj("homeTxt")); }, 3));
        EXPECT_TRUE(Shown(h.Obj("lvlCompParts")));
        EXPECT_EQ(h.TextOf("LvlsTxt"), "2");
        EXPECT_FALSE(Shown(bm.reviveButton));
        ASSERT_TRUE(Shown(bm.restButton));

        // Its restart plays the next level on a fresh board.
        h.Tap("LEndUI");
        ASSERT_TRUE(h.StepUntil([&] { return bm.canDraw; }, 3));
        EXPECT_TRUE(bm.levelMode);
        EXPECT_FALSE(h.sc().EndUI->gameObject().activeSelf());
        EXPECT_EQ(CubesOn(bm), tc.cubesAtStart);
        EXPECT_FLOAT_EQ(bar.value(), 0);
        EXPECT_FLOAT_EQ(bar.maxValue, 40);
        EXPECT_EQ(h.TextOf("curLvlTxt"), "2");
        EXPECT_EQ(h.TextOf("nxtLvlTxt"), "3");
        EXPECT_NE(OfferIndices(h), (std::vector<int>{13, 20, 22}));
    }
}

TEST(LevelsMode, ALevelsPointsSetNoBest) {
    struct Case {
        const char* lastGame;
        void (BoardManager::*end)();
    };
    const Case cases[] = {{"EndlessMode", &BoardManager::TopEnd},
                          {"EndlessMode", &BoardManager::NoFitEnd},
                          {"StatcMode", &BoardManager::NoFitEnd}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.lastGame);
        SceneHarness h("Stackrise", 5, {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 1}});
        BoardManager& bm = h.bm();
        StartGame(h, tc.lastGame);
        h.Back();
        h.StepSeconds(1.0);
        StartGame(h, "LevelsMode");
        bm.Score = 900;  // collapses score in a level too, though no score is shown
        bm.MilestoneCheck();
        EXPECT_EQ(h.sc().achScore, 0);  // the leaderboard's copy of the rising best
        (bm.*tc.end)();
        EXPECT_TRUE(bm.gameOver);
        EXPECT_FALSE(h.prefs.HasKey(PrefKeys::HighScore));
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScoreSt), 10);
        EXPECT_EQ(h.TextOf("endScoreTxt"), "SCORE\n900");
    }
}

}  // namespace
