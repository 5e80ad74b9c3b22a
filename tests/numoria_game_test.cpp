// The number puzzle's games from start to end: the top end and the revive, the time game's
// timer and its end, the level game's completion, the modes' flags, and the faults of the
// first design that the game now avoids (timer through the chain or under a completed level,
// the time flag kept by other modes, a fade against itself, revives that were never offered,
// a relief left from an earlier game).
#include "numoria_fixture.h"

#include "engine/prefs/Prefs.h"
#include "game/numoria/NumoriaRules.h"

using numtest::Numoria;

namespace {

std::string Slot(int c, int r) { return BoardManagerB::SlotName(c, r); }

// A column full to the top row: after the next cut elsewhere settles, the game ends.
void TopHeavyBoard(Numoria& n) {
    n.SetBoard({"1....", "1....", "1....", "1....", "1....", "1....", "1....", "1....", "15555"});
    n.SetGoal(5);
}

}  // namespace

TEST(NumoriaGame, TopEndStoresTheBestAndTheReviveGivesTheGameBack) {
    Numoria n({{"HighScoreB", 3}, {"LangState", 2}});
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    ASSERT_TRUE(n.bm->gameOver);
    EXPECT_EQ(n.bm->Score, 6);
    EXPECT_EQ(n.h.prefs.GetInt("HighScoreB"), 6);
    EXPECT_EQ(n.h.TextOf("scoreTxt"), "New Best! 6");
    n.h.StepSeconds(1.5);
    EXPECT_EQ(n.h.TextOf("EndTxt"), "GAME\nOVER");
    EXPECT_TRUE(n.sc->EndUI->gameObject().activeSelf());
    EXPECT_TRUE(n.bm->reviveCounting);

    n.h.Tap("ReviveRequest");
    EXPECT_FALSE(n.bm->gameOver);
    EXPECT_FALSE(n.sc->EndUI->gameObject().activeSelf());
    ASSERT_TRUE(n.RunChain());
    EXPECT_EQ(n.bm->Score, 6);
    EXPECT_EQ(n.bm->TopColumn(), -1);
    EXPECT_TRUE(n.bm->canDraw);
    EXPECT_EQ(n.h.TextOf("scoreTxt"), "6");

    // A second lost game in the scene offers no revive; asking anyway changes nothing.
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    ASSERT_TRUE(n.bm->gameOver);
    EXPECT_FALSE(n.bm->IsRoutineRunning("ReviveCountdown"));
    EXPECT_TRUE(n.bm->restButton->activeSelf());
    n.bm->ReviveRequest();
    EXPECT_TRUE(n.bm->gameOver);
}

TEST(NumoriaGame, ReviveCountdownRunsOutToTheRestartButton) {
    Numoria n;
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    n.h.StepSeconds(8.5);  // 0.8 s, then 200 steps of at least 0.03 s
    EXPECT_FALSE(n.bm->reviveButton->activeSelf());
    EXPECT_TRUE(n.bm->restButton->activeSelf());
    EXPECT_LE(n.bm->reviveImg->fillAmount, 0.0f);
    EXPECT_FALSE(n.bm->IsRoutineRunning("ReviveCountdown"));
}

TEST(NumoriaGame, EndTextsFollowTheLanguage) {
    Numoria n({{"HighScoreB", 100}, {"LangState", 1}});
    EXPECT_EQ(n.h.TextOf("ScoreCaption"), "skor");
    n.bm->Score = 120;
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    EXPECT_EQ(n.h.TextOf("scoreTxt"), "Yeni Rekor! 126");
    EXPECT_EQ(n.h.TextOf("EndTxt"), "OYUN\nBİTTİ");
    EXPECT_EQ(n.h.TextOf("PlayAgainCaption"), "TEKRAR OYNA");
    n.bm->ClassicFallMode();
    EXPECT_EQ(n.h.TextOf("highSTxt"), "En İyi 126");
}

TEST(NumoriaGame, OnlyTheFirstLostLevelGameOfASceneOffersTheRevive) {
    Numoria n;
    n.bm->LevelsMode();
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    ASSERT_TRUE(n.bm->gameOver);
    EXPECT_TRUE(n.bm->IsRoutineRunning("ReviveCountdown"));
    n.h.StepSeconds(8.5);  // declined by letting it run out: the revive is not used, but was offered
    ASSERT_FALSE(n.bm->revieved);

    n.h.Tap("EndButton");  // the level again, in the same scene
    n.h.StepSeconds(1);
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    ASSERT_TRUE(n.bm->gameOver);
    EXPECT_FALSE(n.bm->IsRoutineRunning("ReviveCountdown"));
    EXPECT_FALSE(n.bm->reviveButton->activeSelf());
    EXPECT_TRUE(n.bm->restButton->activeSelf());

    // A reload of the scene brings the offer back.
    n.Load(false);
    n.StartFromHome("PlayLevels");
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    EXPECT_TRUE(n.bm->IsRoutineRunning("ReviveCountdown"));
}

TEST(NumoriaGame, TimeGameLosesARowAfterTenSecondsAndEndsWithACubeOnTop) {
    Numoria n;
    n.bm->TimeModeStart();
    ASSERT_TRUE(n.bm->timeMode);
    ASSERT_TRUE(n.bm->TimerRunning());
    EXPECT_TRUE(n.bm->timeImg->gameObject().parent()->activeSelf());
    n.h.Trace({Slot(0, 0)});  // a selection that the time-out drops
    const int before = n.CubesOn();
    n.h.StepSeconds(9.8);
    EXPECT_EQ(n.CubesOn(), before);
    EXPECT_LT(n.bm->timeImg->fillAmount, 0.05f);
    n.h.StepSeconds(0.3);
    EXPECT_EQ(n.CubesOn(), before + 5);
    EXPECT_TRUE(n.bm->CubesToCut.empty());
    EXPECT_EQ(n.At(0, 1)->mr->color, CubeManB::kWhite);

    // With a cube in the top row the time-out ends the game: no revive, the restart instead.
    n.h.Step(30);
    TopHeavyBoard(n);
    n.bm->NewGoal();
    n.h.StepSeconds(10.2);
    EXPECT_TRUE(n.bm->gameOver);
    EXPECT_FALSE(n.bm->TimerRunning());
    EXPECT_FALSE(n.bm->IsRoutineRunning("ReviveCountdown"));
    EXPECT_TRUE(n.bm->restButton->activeSelf());
    EXPECT_FALSE(n.bm->reviveButton->activeSelf());
    n.bm->ReviveRequest();
    EXPECT_TRUE(n.bm->gameOver);
}

TEST(NumoriaGame, MatchStopsTheTimerSoOneCutRaisesOneRow) {
    Numoria n;
    n.bm->TimeModeStart();
    n.h.Step(5);
    n.SetBoard({"34125"});
    n.SetGoal(7);
    n.bm->NewGoal();  // restarts the timer
    n.SetGoal(7);
    n.h.StepSeconds(9.9);
    n.h.Trace({Slot(0, 0), Slot(1, 0)});
    EXPECT_FALSE(n.bm->TimerRunning());
    n.h.StepSeconds(1.5);
    // Three cubes left and one new row: the time-out did not add a second.
    EXPECT_EQ(n.CubesOn(), 3 + 5);
    EXPECT_TRUE(n.bm->TimerRunning());
}

TEST(NumoriaGame, OtherModesClearTheTimeGameAndItsRestartKeepsIt) {
    Numoria n({{"HighScoreB", 50}, {"HighScoreT", 40}, {"LangState", 2}});
    n.bm->TimeModeStart();
    n.bm->Restart();
    EXPECT_TRUE(n.bm->timeMode);
    EXPECT_TRUE(n.bm->TimerRunning());
    n.bm->EndlessMode();
    EXPECT_FALSE(n.bm->timeMode);
    EXPECT_FALSE(n.bm->TimerRunning());
    EXPECT_FALSE(n.bm->timeImg->gameObject().parent()->activeSelf());
    // The endless game's best is the classic best, not the time game's.
    TopHeavyBoard(n);
    n.bm->Score = 60;
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    EXPECT_EQ(n.h.prefs.GetInt("HighScoreB"), 66);
    EXPECT_EQ(n.h.prefs.GetInt("HighScoreT"), 40);
    n.bm->TimeModeStart();
    n.bm->LevelsMode();
    EXPECT_FALSE(n.bm->timeMode);
}

TEST(NumoriaGame, ModeStartsSetTheirValues) {
    Numoria n({{"HighScoreB", 50}, {"LvlNum", 4}, {"LangState", 2}});
    EXPECT_EQ(n.h.TextOf("LvlsTxt"), "5");
    n.bm->oneLimit = 20;
    n.bm->relief = 1;
    n.bm->randmMultplier = 8;
    n.bm->ClassicFallMode();
    EXPECT_EQ(n.bm->relief, 0);  // a relief left over would lift the scale past 16
    EXPECT_EQ(n.bm->randmMultplier, 15);
    EXPECT_EQ(n.bm->oneLimit, 20);  // the classic game carries the pressure over
    EXPECT_EQ(n.h.TextOf("highSTxt"), "Best 50");

    n.bm->EndlessMode();
    EXPECT_EQ(n.bm->oneLimit, -30);
    EXPECT_EQ(n.bm->randmMultplier, 10);
    n.bm->LevelsMode();
    EXPECT_EQ(n.bm->oneLimit, -25);
    EXPECT_EQ(n.bm->randmMultplier, 12);
    EXPECT_EQ(n.sc->ProgressSlider->maxValue, 50);
    EXPECT_EQ(n.h.TextOf("curLvlTxt"), "Level 5");
    EXPECT_FALSE(n.bm->scoreTxt->gameObject().activeSelf());
    n.bm->StatcMode();
    EXPECT_TRUE(n.bm->levelMode && n.bm->tetMode && !n.bm->staticMode);
    EXPECT_EQ(n.CubesOn(), 5);
}

TEST(NumoriaGame, FirstLevelCompletesAfterEightCubesAndTheButtonStartsTheNext) {
    Numoria n({{"HighScoreB", 50}, {"LangState", 2}});
    n.bm->LevelsMode();
    EXPECT_EQ(n.sc->ProgressSlider->maxValue, 8);
    // A stray timer would time out under the level's panel; none may run there.
    n.bm->timeMode = true;
    n.SetBoard({"11111", "11111"});
    n.SetGoal(4);
    n.h.Trace({Slot(0, 0), Slot(1, 0), Slot(2, 0), Slot(3, 0)});
    ASSERT_TRUE(n.RunChain());
    n.SetBoard({"11111", "11111"});
    n.SetGoal(4);
    n.bm->NewGoal();
    n.SetGoal(4);
    ASSERT_TRUE(n.bm->TimerRunning());
    n.h.Trace({Slot(0, 0), Slot(1, 0), Slot(2, 0), Slot(3, 0)});
    EXPECT_EQ(n.h.prefs.GetInt("LvlNum"), 1);
    EXPECT_EQ(n.bm->lvlNum, 1);
    EXPECT_EQ(n.h.TextOf("LvlsTxt"), "2");
    EXPECT_FALSE(n.bm->TimerRunning());
    EXPECT_FALSE(n.bm->canDraw);
    n.h.StepSeconds(1.5);
    EXPECT_EQ(n.h.TextOf("EndTxt"), "LEVEL\nCOMPLETED");
    EXPECT_EQ(n.h.TextOf("PlayAgainCaption"), "NEXT LEVEL");
    n.h.Tap("EndButton");
    EXPECT_EQ(n.h.TextOf("curLvlTxt"), "Level 2");
    EXPECT_EQ(n.sc->ProgressSlider->maxValue, 16);
    EXPECT_EQ(n.h.engine.activeSceneName(), "Numoria");
}

TEST(NumoriaGame, EndPanelFadesOneAtATimeAndItsButtonWaits) {
    Numoria n;
    TopHeavyBoard(n);
    n.h.Trace({Slot(1, 0)});
    ASSERT_TRUE(n.RunChain());
    n.h.StepSeconds(1.05);
    ASSERT_TRUE(n.sc->goin);
    n.sc->EndButton();  // during the fade-in: ignored
    n.sc->LEndUI();
    n.h.Step();
    EXPECT_EQ(n.h.engine.activeSceneName(), "Numoria");
    n.h.StepSeconds(0.5);
    EXPECT_FALSE(n.sc->goin);
    EXPECT_EQ(n.sc->EndUI->alpha, 1.0f);
    n.h.StepSeconds(8);  // the revive offer runs out and the restart comes up
    // Outside the level game the button reloads the scene, which goes straight into play.
    n.h.Tap("EndButton");
    n.h.Step();
    n.Rebind();
    EXPECT_EQ(n.h.prefs.GetInt("Rest"), 1);
    EXPECT_FALSE(n.sc->homeUI->gameObject().activeSelf());
    EXPECT_TRUE(n.bm->classicFall);
}
