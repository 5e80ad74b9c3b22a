// The block-shape puzzle's screens as a player meets them: the fades between home, play and
// the end screen, the back key in each state, the sound switch and its stored level, the rate
// counter, erasing progress behind its question, the outside links, the layout for the
// screen's shape and the camera shake.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "app/Games.h"
#include "game/common/GameList.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/numoria/NumoriaKeys.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/Links.h"
#include "game/stackrise/MainCam.h"
#include "game/stackrise/ShapeChecker.h"
#include "platform/InputEvent.h"
#include "support/SceneHarness.h"
#include "support/TestAssets.h"
#include "support/StackriseFixtures.h"

namespace {

using Prefs = std::vector<std::pair<std::string, int>>;
const Prefs kReturning = {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 1}};

bool Shown(eng::SceneObject* o) { return o && o->activeInHierarchy(); }
bool Shown(eng::Component* c) { return c && c->gameObject().activeInHierarchy(); }

std::string Rgb(eng::Color c) {
    std::ostringstream s;
    s << int(c.r * 255 + 0.5f) << "," << int(c.g * 255 + 0.5f) << "," << int(c.b * 255 + 0.5f);
    return s.str();
}

// Ends the game in progress as the board does: a static game with nothing left that fits, a
// rising game with a cube in the top row.
void LoseGame(SceneHarness& h) {
    if (h.bm().staticMode) h.bm().NoFitEnd();
    else h.bm().TopEnd();
}

// Loses the game and waits until the end screen has faded in.
void LoseAndShowEnd(SceneHarness& h) {
    LoseGame(h);
    h.StepSeconds(1.5);
    ASSERT_TRUE(Shown(h.sc().EndUI));
    ASSERT_FALSE(h.sc().goin);
}

}  // namespace

// ---- fades and the end screen ----

TEST(Screens, HomeFadesOutIntoAGameAndBackInOnTheBackKey) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    ShapeChecker& sc = h.sc();
    ASSERT_TRUE(Shown(sc.homeUI));
    h.Tap("StatcMode");
    EXPECT_TRUE(sc.goin);
    // The back key and a second mode control are dropped while the fade runs.
    h.Back();
    h.Tap("EndlessMode");
    h.StepSeconds(0.5);
    EXPECT_FALSE(sc.goin);
    EXPECT_FALSE(Shown(sc.homeUI));
    EXPECT_TRUE(sc.gameplayStart);
    EXPECT_TRUE(h.bm().staticMode);
    EXPECT_TRUE(h.bm().canDraw);

    h.Back();
    h.StepSeconds(0.5);
    EXPECT_TRUE(Shown(sc.homeUI));
    EXPECT_FLOAT_EQ(sc.homeUI->alpha, 1.0f);
    EXPECT_FALSE(sc.gameplayStart);
    EXPECT_FALSE(h.bm().canDraw);
    EXPECT_FALSE(sc.goin);
}

TEST(Screens, TheEndScreenShowsALossAndItsBackKeyDependsOnTheMode) {
    struct Case {
        const char* mode;
        const char* headline;
        bool homeAfterBack;
    };
    for (const Case& c : {Case{"StatcMode", "NO MOVES LEFT", true}, Case{"EndlessMode", "BLOCKS SURPASSED TOP", false}}) {
        SCOPED_TRACE(c.mode);
        SceneHarness h("Stackrise", 1, kReturning);
        StartGame(h, c.mode);
        ShapeChecker& sc = h.sc();
        LoseGame(h);
        EXPECT_EQ(h.TextOf("EndTxt"), c.headline);
        // The end screen waits a second, then fades in; the home control shows once it is up.
        h.StepSeconds(0.9);
        EXPECT_FALSE(Shown(sc.EndUI));
        h.StepSeconds(0.2);
        EXPECT_TRUE(sc.goin);
        h.StepSeconds(0.4);
        EXPECT_TRUE(Shown(sc.EndUI));
        EXPECT_FLOAT_EQ(sc.EndUI->alpha, 1.0f);
        EXPECT_TRUE(Shown(sc.homeTxt));
        EXPECT_TRUE(Shown(h.Obj("reviveButton")));
        EXPECT_EQ(h.TextOf("homeTxt"), c.homeAfterBack ? "HOME" : "NEW GAME");

        h.Back();
        h.StepSeconds(0.5);
        EXPECT_FALSE(Shown(sc.EndUI));
        EXPECT_FALSE(Shown(sc.homeTxt));
        EXPECT_EQ(Shown(sc.homeUI), c.homeAfterBack);
        EXPECT_EQ(sc.gameplayStart, !c.homeAfterBack);
        // In the rising mode the next game is on at once.
        EXPECT_EQ(h.bm().canDraw, !c.homeAfterBack);
        if (!c.homeAfterBack) {
            EXPECT_FALSE(h.bm().gameOver);
        }
    }
}

TEST(Screens, TheBackKeyInTheFirstSecondAfterALossGoesHomeWithoutTheEndScreen) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    LoseGame(h);
    h.StepSeconds(0.5);
    h.Back();
    h.StepSeconds(2.0);
    EXPECT_TRUE(Shown(h.sc().homeUI));
    EXPECT_FALSE(Shown(h.sc().EndUI));
    EXPECT_FALSE(h.sc().goin);
}

TEST(Screens, TheRestartControlFadesTheEndScreenOutOnceAndStartsANewGame) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "StatcMode");
    LoseAndShowEnd(h);
    h.Tap("ContinueEnd");
    h.Tap("LEndUI");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::From), 1);
    h.StepSeconds(1.05);
    ASSERT_TRUE(h.sc().goin);
    // A second use while the screen fades out is dropped: the screen must not come back.
    h.sc().LEndUI();
    h.StepSeconds(3.0);
    EXPECT_FALSE(Shown(h.sc().EndUI));
    EXPECT_FALSE(h.bm().gameOver);
    EXPECT_TRUE(h.bm().canDraw);
    EXPECT_TRUE(h.bm().staticMode);
    EXPECT_FALSE(Shown(h.sc().homeUI));
}

TEST(Screens, ACompletedStagePraisesWithOneOfFiveLinesAndCelebrates) {
    const std::vector<std::string> praise = {"PERFECT!", "AWESOME!", "SUCCESS!", "AMAZING!", "GOOD JOB!"};
    std::vector<bool> seen(praise.size(), false);
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SceneHarness h("Stackrise", seed, kReturning);
        StartGame(h, "EndlessMode");
        h.sc().LvlComp();
        // Switched on with the praise; it plays once the end screen shows.
        EXPECT_TRUE(h.sc().lvlCompParts->activeSelf());
        const std::string line = h.TextOf("EndTxt");
        auto it = std::find(praise.begin(), praise.end(), line);
        ASSERT_NE(it, praise.end()) << line;
        seen[static_cast<std::size_t>(it - praise.begin())] = true;
        if (seed == 1) {
            h.StepSeconds(1.5);
            EXPECT_TRUE(Shown(h.sc().EndUI));
            EXPECT_TRUE(Shown(h.sc().lvlCompParts));
            // The restart control leaves the celebration behind.
            h.sc().LEndUI();
            EXPECT_FALSE(h.sc().lvlCompParts->activeSelf());
        }
    }
    for (std::size_t k = 0; k < praise.size(); ++k) EXPECT_TRUE(seen[k]) << praise[k];
}

// ---- the back key on the home screen ----

TEST(Screens, OnTheHomeScreenTheBackKeyClosesTheTopPanelFirst) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    ShapeChecker& sc = h.sc();
    h.Tap("OptionsOpen");
    h.Tap("CreditsOpen");
    ASSERT_TRUE(Shown(sc.CreditsPanel));
    h.Back();
    EXPECT_FALSE(Shown(sc.CreditsPanel));
    EXPECT_TRUE(Shown(sc.OptionsPanel));
    h.Tap("PrefsDeleteAsk");
    h.Back();
    EXPECT_FALSE(Shown(sc.PrefsDeletePanel));
    EXPECT_TRUE(Shown(sc.OptionsPanel));
    h.Back();
    EXPECT_FALSE(Shown(sc.OptionsPanel));
    h.Back();
    EXPECT_TRUE(Shown(sc.homeUI));
    EXPECT_FALSE(sc.goin);
    EXPECT_FALSE(sc.gameplayStart);
}

// ---- sound ----

TEST(Screens, TheSoundSwitchSetsTheMixerStoresTheLevelAndColoursItsPictures) {
    eng::Mixer mixer;
    float db = 1;
    {
        SceneHarness h("Stackrise", 1, kReturning);
        ShapeChecker& sc = h.sc();
        sc.master = &mixer;
        h.Step();
        ASSERT_TRUE(mixer.GetFloat("sfxs", db));
        EXPECT_EQ(db, 0.0f);
        EXPECT_EQ(Rgb(sc.sfxImage->color), "245,246,247");
        EXPECT_EQ(Rgb(sc.sfxImage2->color), "84,149,202");

        h.Tap("OptionsOpen");
        h.Tap("SfxOnf");
        EXPECT_EQ(sc.ssfx, -80);
        ASSERT_TRUE(mixer.GetFloat("sfxs", db));
        EXPECT_EQ(db, -80.0f);
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::sfx), -80);
        EXPECT_EQ(Rgb(sc.sfxImage->color), "49,100,142");
        EXPECT_EQ(Rgb(sc.sfxImage2->color), "186,186,186");
        EXPECT_EQ(sc.sfxImage->sprite, "sound_off");

        h.Tap("SfxOnf");
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::sfx), 0);
        EXPECT_EQ(Rgb(sc.sfxImage->color), "245,246,247");
        EXPECT_EQ(Rgb(sc.sfxImage2->color), "84,149,202");
        EXPECT_EQ(sc.sfxImage->sprite, "sound_on");
    }
    // The next start reads the stored level: off, with the start's own shade of the picture.
    Prefs off = kReturning;
    off.push_back({PrefKeys::sfx, -80});
    SceneHarness h("Stackrise", 1, off);
    h.sc().master = &mixer;
    h.Step();
    ASSERT_TRUE(mixer.GetFloat("sfxs", db));
    EXPECT_EQ(db, -80.0f);
    EXPECT_EQ(Rgb(h.sc().sfxImage->color), "51,92,156");
    EXPECT_EQ(Rgb(h.sc().sfxImage2->color), "186,186,186");
}

// ---- the rate panel ----

TEST(Screens, TheRateCounterAsksOnEverySeventhCallUntilRated) {
    struct Case {
        int stored;
        bool shows;
        int after;
    };
    for (const Case& c : {Case{0, false, 1}, Case{5, false, 6}, Case{6, true, 0}, Case{98, true, 0}, Case{99, false, 99},
                          Case{120, false, 120}}) {
        SCOPED_TRACE(c.stored);
        SceneHarness h("Stackrise", 1, {{PrefKeys::HighScoreSt, 10}, {PrefKeys::RateCheck, c.stored}});
        h.Step();
        h.sc().RateCheck();
        EXPECT_EQ(h.sc().rateCCount, c.stored);
        EXPECT_EQ(Shown(h.sc().RateUI), c.shows);
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::RateCheck), c.after);
    }

    // From a fresh counter, leaving games for the menu asks on the seventh time; rating ends it.
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    std::vector<std::string> opened;
    h.engine.openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    int asked = 0;
    for (int game = 1; game <= 8; ++game) {
        h.Tap("EndlessMode");
        h.StepSeconds(0.5);
        h.Tap("Starter");
        h.StepSeconds(0.5);
        if (Shown(h.sc().RateUI)) {
            ++asked;
            EXPECT_EQ(game, 7);
            h.Tap("Rated");
        }
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Shown(h.sc().RateUI));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::RateCheck), 99);
    EXPECT_EQ(opened, std::vector<std::string>{Links::ThisGameStore});
}

// ---- erasing progress ----

TEST(Screens, ErasingProgressTakesTheQuestionAndAYes) {
    const Prefs stored = {{PrefKeys::Stage, 4}, {PrefKeys::HighScore, 900}, {PrefKeys::sfx, -80}};
    SceneHarness h("Stackrise", 1, stored);
    h.Step();
    ShapeChecker& sc = h.sc();
    h.Tap("OptionsOpen");
    h.Tap("PrefsDeleteAsk");
    EXPECT_TRUE(Shown(sc.PrefsDeletePanel));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Stage), 4);
    h.Tap("PrefsDeleteCancel");
    EXPECT_FALSE(Shown(sc.PrefsDeletePanel));
    // Called without the question on screen, the erase only asks it.
    sc.PrefsDelete();
    h.Step();
    EXPECT_TRUE(Shown(sc.PrefsDeletePanel));
    EXPECT_EQ(h.prefs.All().size(), stored.size());

    h.Tap("PrefsDelete");
    EXPECT_TRUE(h.prefs.All().empty());
    // The scene starts again as on a first launch: the tutorial game, sound on.
    h.StepSeconds(1.0);
    EXPECT_FALSE(Shown(h.sc().homeUI));
    EXPECT_TRUE(h.bm().tutoing);
    EXPECT_EQ(h.sc().ssfx, 0);
    EXPECT_EQ(h.bm().stage, 0);
}

// ---- outside links ----

TEST(Screens, LinkControlsOpenTheirConfiguredAddresses) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    std::vector<std::string> opened;
    h.engine.openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    h.Tap("OptionsOpen");
    h.Tap("GoDrizzleFox");
    h.Tap("GoStorePage");
    h.Tap("CreditsOpen");
    h.Tap("GoDeveloperPage");
    h.Tap("GoSocialPage");
    h.Tap("GoSocialPage2");
    EXPECT_EQ(opened, (std::vector<std::string>{Links::DrizzleFoxStore, Links::ThisGameStore, Links::DeveloperPage,
                                                Links::SocialPage, Links::SocialPage2}));
    for (const std::string& url : opened) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;

    // With no opener (no platform), the request is logged and nothing breaks.
    h.engine.openUrl = nullptr;
    LogCapture log;
    h.sc().GoDrizzleFox();
    EXPECT_EQ(log.Count(std::string("open url: ") + Links::DrizzleFoxStore), 1);
}

// The home lists what the game list registered: here the block puzzle and a made-up game
// that exists only in this list, without the number puzzle or the drawing board.
TEST(Screens, TheHomeListsTheRegisteredGamesOnly) {
    const auto marbles = [](GameList& games) {
        games.engine().RegisterScene("Marbles", [](eng::Scene& s) { s.CreateObject("marblesRoot"); });
        HomeEntry entry;
        entry.scene = "Marbles";
        entry.name = "MarbleRun";
        entry.title = "MARBLES";
        entry.icon = "disc";
        games.AddHomeEntry(std::move(entry));
        // An entry for a scene nobody registered would fade the home into nothing.
        HomeEntry ghost;
        ghost.scene = "NoSuchScene";
        ghost.name = "GhostCard";
        ghost.spot = HomeSpot::Card;
        games.AddHomeEntry(std::move(ghost));
    };
    static const KeyTable noKeys{"Marbles", {}};
    std::vector<app::ListedGame> list{app::ListedGames().front(),
                                      {"Marbles", marbles, []() -> const KeyTable& { return noKeys; }}};
    ASSERT_STREQ(list.front().name, "Stackrise");
    SceneHarness h("Stackrise", 1, kReturning,
                   [&](eng::Engine& e) { app::RegisterListedGames(e, TestAssets(), list); });
    h.Step();

    for (const char* absent : {"MathLevel", "highSMathTxt", "DrawBoard", "BallCourse", "GhostCard"})
        EXPECT_EQ(h.engine.activeScene()->FindAny(absent), nullptr) << absent;
    // The card beside the modes has no game: it says one is coming and takes no touch.
    ASSERT_NE(h.Comp<eng::Button>("MoreGamesSoon"), nullptr);
    EXPECT_FALSE(h.Comp<eng::Button>("MoreGamesSoon")->interactable);
    EXPECT_EQ(h.TextOf("MoreGamesSoon"), "COMING SOON");
    h.Tap("MoreGamesSoon");
    h.StepSeconds(1.0);
    EXPECT_EQ(h.engine.activeSceneName(), "Stackrise");

    // The made-up game takes the first badge place and opens its scene after the fade.
    EXPECT_EQ(h.TextOf("marbleRunTxt"), "MARBLES");
    EXPECT_EQ(h.Comp<eng::Image>("marbleRunIcon")->sprite, "disc");
    h.Tap("MarbleRun");
    ASSERT_TRUE(h.StepUntil([&] { return h.engine.activeSceneName() == "Marbles"; }, 2.0));
}

TEST(Screens, TheNumberPuzzleCardShowsItsBestAndOpensIt) {
    Prefs prefs = kReturning;
    prefs.push_back({PrefKeys::HighScoreB, 73});
    SceneHarness h("Stackrise", 1, prefs);
    h.Step();
    ASSERT_TRUE(h.engine.HasScene("Numoria"));
    EXPECT_TRUE(h.Comp<eng::Button>("MathLevel")->interactable);
    EXPECT_EQ(h.engine.activeScene()->FindAny("MoreGamesSoon"), nullptr);
    EXPECT_EQ(h.TextOf("highSMathTxt"), "Best\n73");
    h.Tap("MathLevel");
    h.StepSeconds(1.0);
    EXPECT_EQ(h.engine.activeSceneName(), "Numoria");
    h.Step();
    // A returning player meets the number puzzle's home menu; from its game the back key
    // leads here again.
    EXPECT_TRUE(h.engine.activeScene()->FindAny("homeUI")->activeSelf());
    h.Tap("PlayClassic");
    h.Step(10);
    h.Back();
    h.Step(2);
    EXPECT_EQ(h.engine.activeSceneName(), "Stackrise");
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Rest), 1);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::From), 1);
}

TEST(Screens, TheVariantBoardIsReachableAndLeadsBack) {
    SceneHarness h("Stackrise", 1, kReturning);
    h.Step();
    // Each way goes through a short fade, not a jump.
    h.Tap("LoadBlacks");
    h.Step();
    EXPECT_EQ(h.engine.activeSceneName(), "Stackrise");
    EXPECT_TRUE(h.StepUntil([&] { return h.engine.activeSceneName() == "BlockCutErase"; }, 0.5));
    h.Step();
    h.Tap("LoadStackrise");
    EXPECT_TRUE(h.StepUntil([&] { return h.engine.activeSceneName() == "Stackrise"; }, 0.5));
}

// ---- layout for the screen's shape ----

TEST(Screens, TheLayoutFollowsTheAspectRatioWithinASecond) {
    struct Case {
        int width, height;
        float ortho, camY, camZ;
        eng::Vec2 pwrAnchor, pwrPos, tutoPos;
    };
    const Case cases[] = {
        // Upright, the button takes the right of the band under the board and the caption its
        // left; wide, the caption takes the room left of the board.
        {432, 960, 7.9f, 12.77f, 4.9f, {0.5f, 0}, {196, 94}, {-60, 77}},   // 0.45
        {480, 960, 7.5f, 12.77f, 4.9f, {0.5f, 0}, {196, 94}, {-60, 77}},   // 0.50
        {576, 960, 7.5f, 12.46f, 4.9f, {0.5f, 0}, {196, 94}, {-60, 77}},   // 0.60
        {672, 960, 7.5f, 12.5f, 4.9f, {0.5f, 0}, {196, 94}, {-60, 77}},    // 0.70
        {864, 960, 6.3f, 14.0f, 5.7f, {1, 0.5f}, {-110, 0}, {97.9f, 0}},  // 0.90
    };
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    ShapeChecker& sc = h.sc();
    auto* pwr = h.Comp<eng::RectTransform>("pwrButton");
    auto* tuto = h.Comp<eng::RectTransform>("tutoTxt");
    auto* canvas = h.Comp<eng::Canvas>("Canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        h.engine.QueueEvent({plat::InputEvent::Type::Resized, 0, 0, 0, c.width, c.height});
        h.StepSeconds(1.05);
        EXPECT_NEAR(sc.aspRatio, float(c.width) / c.height, 1e-6f);
        EXPECT_FLOAT_EQ(sc.cam->orthographicSize, c.ortho);
        EXPECT_FLOAT_EQ(sc.cam->transform().localPosition.y, c.camY);
        EXPECT_FLOAT_EQ(sc.cam->transform().localPosition.z, c.camZ);
        EXPECT_EQ(pwr->anchorMin, c.pwrAnchor);
        EXPECT_EQ(pwr->anchorMax, c.pwrAnchor);
        EXPECT_EQ(pwr->anchoredPosition, c.pwrPos);
        EXPECT_NEAR(tuto->anchoredPosition.x, c.tutoPos.x, 0.1f);
        EXPECT_NEAR(tuto->anchoredPosition.y, c.tutoPos.y, 0.1f);
        // The screens, made for 540 x 960, always have at least that much room.
        EXPECT_GE(canvas->size.x, 540.0f - 0.01f);
        EXPECT_GE(canvas->size.y, 960.0f - 0.01f);
    }
    // One watcher keeps running, checking once a second.
    h.StepSeconds(3.0);
    EXPECT_TRUE(sc.IsRoutineRunning("CheckAspectRatio"));
}

// ---- captions fit their boxes ----

TEST(Screens, EveryCaptionOfTheScreensFitsItsBox) {
    // Large stored values and every headline the end screen can show.
    SceneHarness h("Stackrise", 1,
                   {{PrefKeys::Stage, 98}, {PrefKeys::HighScoreSt, 99999}, {PrefKeys::HighScoreB, 99999}});
    h.Step();
    std::vector<std::string> endTexts = {"NO MOVES LEFT", "BLOCKS SURPASSED TOP", "PERFECT!", "GOOD JOB!", "AMAZING!"};
    std::vector<std::string> scoreTexts = {"NEW HIGHSCORE!\n99999", "SCORE\n99999", "Stage 99\nCompleted", "New Best!\n99999"};

    std::vector<eng::Text*> texts;
    for (const char* root : {"homeUI", "EndUI", "RateUI", "TopBar"}) {
        eng::SceneObject* o = h.Obj(root);
        ASSERT_NE(o, nullptr) << root;
        std::vector<eng::SceneObject*> todo{o};
        while (!todo.empty()) {
            eng::SceneObject* x = todo.back();
            todo.pop_back();
            if (auto* t = x->GetComponent<eng::Text>()) texts.push_back(t);
            for (eng::SceneObject* child : x->children()) todo.push_back(child);
        }
    }
    ASSERT_GT(texts.size(), 30u);
    auto fits = [](eng::Text* t, const std::string& text) {
        auto* rt = t->gameObject().GetComponent<eng::RectTransform>();
        if (!rt || rt->anchorMin != rt->anchorMax || text.empty()) return ::testing::AssertionSuccess();
        const eng::Font& font = t->bold ? eng::Font::Bold() : eng::Font::Default();
        const eng::Vec2 box = rt->sizeDelta;
        const eng::Vec2 size = font.Measure(text, t->fontSize, box.x);
        std::istringstream words(text);
        for (std::string w; words >> w;)
            if (font.Measure(w, t->fontSize).x > box.x)
                return ::testing::AssertionFailure() << "the word \"" << w << "\" is wider than its box";
        if (size.y > box.y + 1.0f)
            return ::testing::AssertionFailure() << size.y << " high in a box " << box.y << " high";
        return ::testing::AssertionSuccess();
    };
    for (eng::Text* t : texts) {
        const std::string& name = t->gameObject().name;
        if (name == "EndTxt") {
            for (auto& s : endTexts) EXPECT_TRUE(fits(t, s)) << name << ": " << s;
        } else if (name == "endScoreTxt") {
            for (auto& s : scoreTexts) EXPECT_TRUE(fits(t, s)) << name << ": " << s;
        } else {
            EXPECT_TRUE(fits(t, t->text)) << name << ": " << t->text;
        }
    }
}

// ---- the camera ----

TEST(Screens, ACameraShakeRunsAFewFramesAndIgnoresASecondRequest) {
    SceneHarness h("Stackrise", 1, kReturning);
    StartGame(h, "EndlessMode");
    MainCam& mc = *h.sc().mc;
    eng::Transform& cam = mc.cam->transform();
    const eng::Vec3 rest = cam.localPosition;
    mc.DoShake(9);
    EXPECT_EQ(mc.shakeMultiplayer, 5);
    EXPECT_TRUE(mc.isShakeRunning);
    EXPECT_NE(cam.localPosition, rest);
    mc.DoSlientShake(3);  // ignored: the first shake goes on
    EXPECT_EQ(mc.shakeMultiplayer, 3);
    int frames = 0;
    while (mc.isShakeRunning && frames < 30) {
        // The shake stays within its strength around the rest position.
        EXPECT_LE(glm::length(cam.localPosition - rest), 0.05f * 5 + 1e-4f);
        h.Step();
        ++frames;
    }
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    EXPECT_EQ(cam.localPosition, rest);

    // The background follows night mode at the next game set-up only.
    EXPECT_EQ(Rgb(mc.cam->backgroundColor), "231,239,243");
    h.bm().nightModeSwitch();
    EXPECT_EQ(Rgb(mc.cam->backgroundColor), "231,239,243");
    h.bm().StartingSet();
    EXPECT_EQ(Rgb(mc.cam->backgroundColor), "15,88,147");
}
