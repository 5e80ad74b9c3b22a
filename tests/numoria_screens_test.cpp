// The number puzzle's screens: the first launch in either language and its tutorial, the
// language switch, the home menu for a returning player, the back key, the sound switch and
// the rating prompt.
#include "numoria_fixture.h"

#include "engine/prefs/Prefs.h"

using numtest::Numoria;

// An empty store makes this a first launch, so the language comes from the system: "tr" is stored
// as 1 and "en" as 2.
TEST(NumoriaScreens, FirstLaunchPicksTheSystemLanguageAndStartsTheTutorial) {
    struct Case {
        const char* system;
        int stored;
        const char* classic;
        const char* caption;
    };
    const Case cases[] = {
        {"tr", 1, "KLASİK", "Sayıları toplamak için dokun"},
        {"en", 2, "CLASSIC", "Select blocks to make addition"},
    };
    for (const Case& c : cases) {
        Numoria n({}, c.system);
        EXPECT_EQ(n.h.prefs.GetInt("LangState"), c.stored) << c.system;
        EXPECT_EQ(n.h.TextOf("ClassicCaption"), c.classic);
        EXPECT_FALSE(n.sc->homeUI->gameObject().activeSelf());  // straight into the first game
        EXPECT_EQ(n.h.TextOf("tutoTxt"), c.caption);
        EXPECT_TRUE(n.bm->hand->activeSelf());
        // One tap moves the tutorial on a step, and the second hand replaces the first rather than
        // joining it.
        n.h.Tap("Tuto");
        EXPECT_TRUE(n.bm->handTwo->activeSelf() && !n.bm->hand->activeSelf());
    }
}

TEST(NumoriaScreens, LanguageSwitchLeavesTheCaptionOnScreenAsWritten) {
    Numoria n({}, "tr");
    n.sc->Lang();
    EXPECT_EQ(n.h.prefs.GetInt("LangState"), 2);
    EXPECT_EQ(n.h.TextOf("ClassicCaption"), "CLASSIC");
    // The switch rewrites the menu captions at once, but the tutorial line stays Turkish until the
    // next tutorial step writes a new one, in English.
    EXPECT_EQ(n.h.TextOf("tutoTxt"), "Sayıları toplamak için dokun");
    n.h.Tap("Tuto");
    EXPECT_EQ(n.h.TextOf("tutoTxt"), "Equalize the numbers you collect with the target");
}

TEST(NumoriaScreens, ReturningPlayerMeetsTheHomeMenuAndItsBests) {
    Numoria n({{"HighScoreB", 42}, {"HighScoreT", 17}, {"LvlNum", 3}, {"LangState", 2}}, "en");
    // Passing false stops the load at the home menu, where the constructor alone would already
    // have gone on into a game.
    n.Load(false);
    EXPECT_TRUE(n.sc->homeUI->gameObject().activeSelf());
    EXPECT_EQ(n.h.TextOf("highSClassicTxt"), "42");
    EXPECT_EQ(n.h.TextOf("highStTxt"), "17");
    // The stored level counts from zero, so a stored 3 reads as 4 here and as "Level 4" in play.
    EXPECT_EQ(n.h.TextOf("LvlsTxt"), "4");
    EXPECT_TRUE(n.bm->classicFall);  // the classic game already runs under it
    n.StartFromHome("PlayLevels");
    EXPECT_FALSE(n.sc->homeUI->gameObject().activeSelf());
    EXPECT_EQ(n.h.TextOf("curLvlTxt"), "Level 4");
}

TEST(NumoriaScreens, BackKeyClosesPanelsOnTheHomeMenuAndLeavesFromPlay) {
    Numoria n({{"HighScoreB", 42}, {"LangState", 2}}, "en");
    n.Load(false);
    n.h.Tap("Options");
    n.h.Tap("Credits");
    // Each press closes one layer, the innermost first: the credits, then the options beneath
    // them. The third finds only the bare menu and must not leave the scene.
    n.h.Back();
    EXPECT_FALSE(n.sc->CreditsPanel->activeSelf());
    EXPECT_TRUE(n.sc->OptionsPanel->activeSelf());
    n.h.Back();
    EXPECT_FALSE(n.sc->OptionsPanel->activeSelf());
    n.h.Back();
    EXPECT_EQ(n.h.engine.activeSceneName(), "Numoria");

    n.StartFromHome("PlayClassic");
    n.h.Back();
    n.h.Step();
    EXPECT_EQ(n.h.engine.activeSceneName(), "Stackrise");
    EXPECT_EQ(n.h.prefs.GetInt("Rest"), 1);
    EXPECT_EQ(n.h.prefs.GetInt("From"), 1);
}

TEST(NumoriaScreens, SoundSwitchIsStoredAndKeptAcrossAReload) {
    Numoria n;
    n.sc->SfxOnf();
    // The stored value is -80 for off and 0 for on; the reload must bring it back into ssfx, or
    // the next switch would go the wrong way.
    EXPECT_EQ(n.h.prefs.GetInt("sfx"), -80);
    EXPECT_EQ(n.sc->sfxImage->color, ShapeCheckerB::kSoundOff);
    n.Load();
    EXPECT_EQ(n.sc->ssfx, -80);
    n.sc->SfxOnf();
    EXPECT_EQ(n.h.prefs.GetInt("sfx"), 0);
    EXPECT_EQ(n.sc->sfxImage->color, ShapeCheckerB::kSoundOn);
}

TEST(NumoriaScreens, RatingPromptOnEveryFourthCallUntilRated) {
    Numoria n;
    // Starting from a known 0 keeps calls made during the launch out of the count: three calls
    // stay silent, the fourth shows the prompt and sets the counter back to 0.
    n.h.prefs.SetInt("RateCheck", 0);
    n.sc->RateUI->SetActive(false);
    for (int call = 0; call < 3; ++call) n.sc->RateCheck();
    EXPECT_FALSE(n.sc->RateUI->activeSelf());
    n.sc->RateCheck();
    EXPECT_TRUE(n.sc->RateUI->activeSelf());
    EXPECT_EQ(n.h.prefs.GetInt("RateCheck"), 0);
    n.h.Tap("Rated");
    EXPECT_EQ(n.h.prefs.GetInt("RateCheck"), 99);
    EXPECT_FALSE(n.sc->RateUI->activeSelf());
}

TEST(NumoriaScreens, RatingPromptWaitsForACalmMomentNeverOverPlay) {
    // Due at the next call: a game started from the menu is no such moment.
    Numoria n({{"HighScoreB", 50}, {"LangState", 2}, {"RateCheck", 2}});
    EXPECT_FALSE(n.sc->RateUI->activeSelf());
    EXPECT_TRUE(n.bm->canDraw);
    // A completed level is one.
    n.sc->LvlComp();
    EXPECT_TRUE(n.sc->RateUI->activeSelf());
}

TEST(NumoriaScreens, HomeButtonAnswersOnTheGameOverPanel) {
    Numoria n;
    // The last string is row 0. Column 0 holds a 1 in all nine rows, so it stands full, and
    // touching the single 5 at (1, 0) meets the target of 5 and sets off the chain that ends the
    // game.
    n.SetBoard({"1....", "1....", "1....", "1....", "1....", "1....", "1....", "1....", "15555"});
    n.SetGoal(5);
    n.h.Trace({BoardManagerB::SlotName(1, 0)});
    ASSERT_TRUE(n.RunChain());
    // The end panel is expected only some time after the chain has finished, so the clock runs on
    // before the button is tapped.
    n.h.StepSeconds(2.0);
    ASSERT_TRUE(n.sc->EndUI->gameObject().activeSelf());
    n.h.Tap("bButton");
    n.h.Step();
    EXPECT_EQ(n.h.engine.activeSceneName(), "Stackrise");
}
