#include "game/stackrise/StackriseHome.h"

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/LiveView.h"
#include "game/common/PanelFade.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/StackriseScene.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ContinueCard.h"
#include "game/stackrise/ShapeChecker.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;

using namespace palette;
constexpr Color kInkSoft = Color::Rgb255(30, 50, 90, 0.6f);
constexpr Color kDanger = Color::Rgb255(204, 62, 62);
// The options are a screen of their own: nothing of the home screen shows through them.
constexpr Color kPanelShade = Color::Rgb255(10, 26, 58);
// A switch's disc and picture, on and off: the sound switch's colours, so both switches agree.
constexpr Color kSwitchOn = Color::Rgb255(84, 149, 202);
constexpr Color kSwitchOff = Color::Rgb255(186, 186, 186);
constexpr Color kSwitchOffIcon = Color::Rgb255(49, 100, 142);

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};

// Tall enough for a title, the CONTINUE line and a NEW GAME a thumb can hit.
constexpr Vec2 kCardSize{380, 156};
constexpr Vec2 kSmallCardSize{184, 140};
// A thumb's width on a phone (44 CSS pixels there) in canvas units, and a little more.
constexpr float kThumb = 64;
constexpr Vec2 kRowSize{400, 76};

// Another scene comes after a short fade to the veil, never with a jump.
std::function<void()> FadeToScene(BoardManager& bm, std::function<void()> load) {
    return [&bm, load = std::move(load)] {
        if (!bm.mathPanel) return load();
        bm.StartRoutine("FadeToScene", panelfade::CoverThen(bm, *bm.mathPanel, 5.0f, load));
    };
}

eng::Text* Align(eng::Text* t, eng::TextAlign a) {
    t->align = a;
    return t;
}

// A full-screen panel that takes every touch while shown, so nothing under it reacts.
SceneObject* Backdrop(SceneUi& ui, const std::string& name, SceneObject* parent, Color color) {
    SceneObject* o = ui.Stretch(name, parent);
    auto* bg = o->AddComponent<eng::Image>();
    bg->sprite = "white";
    bg->color = color;
    bg->raycastTarget = true;
    o->SetActive(false);
    return o;
}

// A mode card: the mode's name and a hint on the left, the stored progress on the right.
SceneObject* ModeCard(SceneUi& ui, SceneObject* home, const std::string& name, Vec2 pos, const std::string& title,
                      const std::string& hint, std::function<void()> onClick) {
    SceneObject* card = &ui.Control(name, home, kMiddle, pos, kCardSize, "panel", kWhite, std::move(onClick))->gameObject();
    Align(ui.Label(name + " caption", card, kMiddle, {-62, 16}, {220, 44}, title, 32, kInk, true), eng::TextAlign::Left);
    Align(ui.Label(name + " hint", card, kMiddle, {-62, -24}, {220, 28}, hint, 18, kInkSoft), eng::TextAlign::Left);
    ui.Picture(name + " divider", card, kMiddle, {58, 0}, {2, 84}, "white", Color::Rgb255(30, 50, 90, 0.15f));
    return card;
}

// A round control of the home screen's bottom row.
eng::Button* RoundControl(SceneUi& ui, SceneObject* parent, const std::string& name, Vec2 pos,
                          std::function<void()> onClick) {
    return ui.Control(name, parent, kBottom, pos, {84, 84}, "disc", kDeepBlue, std::move(onClick));
}

// A row of the options: a caption on the left, optionally a switch's disc and picture on the right.
eng::Button* OptionRow(SceneUi& ui, SceneObject* options, const std::string& name, float y, const std::string& caption,
                       std::function<void()> onClick, Color captionColor = kInk, bool centred = false) {
    eng::Button* row = ui.Control(name, options, kMiddle, {0, y}, kRowSize, "panel", kWhite, std::move(onClick));
    SceneObject* o = &row->gameObject();
    if (centred) ui.Label(name + " caption", o, kMiddle, {0, 0}, kRowSize, caption, 26, captionColor, true);
    else Align(ui.Label(name + " caption", o, kMiddle, {-40, 0}, {280, 40}, caption, 26, captionColor, true), eng::TextAlign::Left);
    return row;
}

void BuildOptions(SceneUi& ui, SceneObject* home, BoardManager& bm, ShapeChecker& sc) {
    SceneObject* options = Backdrop(ui, "OptionsPanel", home, kPanelShade);
    ui.Label("optionsTitle", options, kTop, {0, -130}, {480, 70}, "OPTIONS", 46, kWhite, true);

    float y = 250;
    const float step = 94;
    // The sound switch: its disc and picture are the two pictures the switch recolours.
    SceneObject* sound = &OptionRow(ui, options, "SfxOnf", y, "SOUND", [&sc] { sc.SfxOnf(); })->gameObject();
    sc.sfxImage2 = ui.Picture("sfxImage2", sound, kMiddle, {150, 0}, {58, 58}, "disc", kSwitchOn);
    sc.sfxImage = ui.Picture("sfxImage", &sc.sfxImage2->gameObject(), kMiddle, {0, 0}, {36, 36}, "sound_on", kWhite);
    y -= step;

    SceneObject* night =
        &OptionRow(ui, options, "nightModeSwitch", y, "NIGHT MODE", [&bm] {
            bm.nightModeSwitch();
            // Kept for the next launch.
            bm.prefs().SetInt(PrefKeys::NightMode, bm.nightMode ? 1 : 0);
        })->gameObject();
    eng::Image* nightDisc = ui.Picture("nightDisc", night, kMiddle, {150, 0}, {58, 58}, "disc", kSwitchOff);
    eng::Image* nightIcon = ui.Picture("nightIcon", &nightDisc->gameObject(), kMiddle, {0, 0}, {36, 36}, "night",
                                       kSwitchOffIcon);
    night->AddComponent<LiveView>()->refresh = [&bm, nightDisc, nightIcon] {
        nightDisc->color = bm.nightMode ? kSwitchOn : kSwitchOff;
        nightIcon->color = bm.nightMode ? kWhite : kSwitchOffIcon;
    };
    y -= step;

    OptionRow(ui, options, "CreditsOpen", y, "CREDITS", [&sc] { if (sc.CreditsPanel) sc.CreditsPanel->SetActive(true); },
              kInk, true);
    y -= step;
    OptionRow(ui, options, "GoDrizzleFox", y, "MORE GAMES", [&sc] { sc.GoDrizzleFox(); }, kInk, true);
    y -= step;
    OptionRow(ui, options, "GoStorePage", y, "RATE THE GAME", [&sc] { sc.GoStorePage(); }, kInk, true);
    y -= step;
    OptionRow(ui, options, "PrefsDeleteAsk", y, "ERASE PROGRESS", [&sc] { sc.PrefsDeleteAsk(); }, kDanger, true);

    ui.Control("OptionsClose", options, kTopRight, {-56, -56}, {72, 72}, "close", kWhite,
               [options] { options->SetActive(false); });
    sc.OptionsPanel = options;
}

void BuildCredits(SceneUi& ui, SceneObject* home, ShapeChecker& sc) {
    SceneObject* credits = Backdrop(ui, "CreditsPanel", home, kDeepBlue);
    ui.Label("creditsTitle", credits, kTop, {0, -130}, {480, 70}, "CREDITS", 46, kWhite, true);
    ui.Label("creditsTxt", credits, kMiddle, {0, 150}, {480, 250},
             "Trace the shapes on offer,\nclear rows, climb the stages.\n\n"
             "Made with SDL2, Bullet, GLM, SQLite,\ntweeny and stb. Text in DejaVu Sans.",
             22, kWhite);
    float y = -70;
    auto link = [&](const std::string& name, const std::string& caption, std::function<void()> fn) {
        ui.Control(name, credits, kMiddle, {0, y}, {340, 70}, "panel", kWhite, std::move(fn), caption, 24);
        y -= 90;
    };
    link("GoDeveloperPage", "OUR GAMES", [&sc] { sc.GoDeveloperPage(); });
    link("GoSocialPage", "FACEBOOK", [&sc] { sc.GoSocialPage(); });
    link("GoSocialPage2", "TWITTER", [&sc] { sc.GoSocialPage2(); });
    ui.Control("CreditsClose", credits, kTopRight, {-56, -56}, {72, 72}, "close", kWhite,
               [credits] { credits->SetActive(false); });
    sc.CreditsPanel = credits;
}

// Erasing cannot be undone, so the options' control only asks; the answer comes from here.
void BuildEraseQuestion(SceneUi& ui, SceneObject* home, ShapeChecker& sc) {
    SceneObject* ask = Backdrop(ui, "PrefsDeletePanel", home, kShade);
    SceneObject* card = &ui.Picture("PrefsDeleteCard", ask, kMiddle, {0, 0}, {450, 330}, "panel", kWhite)->gameObject();
    ui.Label("PrefsDeleteTitle", card, kMiddle, {0, 110}, {410, 50}, "ERASE PROGRESS?", 32, kDanger, true);
    ui.Label("PrefsDeleteTxt", card, kMiddle, {0, 25}, {410, 110},
             "Stages, best scores and settings\nare deleted for good.", 22, kInk);
    ui.Control("PrefsDeleteCancel", card, kMiddle, {-105, -100}, {190, 72}, "panel", kDeepBlue,
               [&sc] { sc.PrefsDeleteCancel(); }, "KEEP", 26, kWhite);
    ui.Control("PrefsDelete", card, kMiddle, {105, -100}, {190, 72}, "panel", kDanger, [&sc] { sc.PrefsDelete(); },
               "ERASE", 26, kWhite);
    sc.PrefsDeletePanel = ask;
}

// A card's NEW GAME would throw away the game waiting on it: the question comes first.
void BuildNewGameQuestion(SceneUi& ui, SceneObject* home, ShapeChecker& sc) {
    SceneObject* ask = Backdrop(ui, "NewGameAsk", home, kShade);
    SceneObject* card = &ui.Picture("NewGameCard", ask, kMiddle, {0, 0}, {450, 330}, "panel", kWhite)->gameObject();
    ui.Label("NewGameTitle", card, kMiddle, {0, 110}, {410, 50}, "START A NEW GAME?", 32, kInk, true);
    ui.Label("NewGameTxt", card, kMiddle, {0, 25}, {410, 110}, "The game in progress\nis lost for good.", 22, kInk);
    ui.Control("NewGameKeep", card, kMiddle, {-105, -100}, {190, 72}, "panel", kDeepBlue, [&sc] { sc.NewGameCancel(); },
               "KEEP IT", 26, kWhite);
    ui.Control("NewGameStart", card, kMiddle, {105, -100}, {190, 72}, "panel", kDanger, [&sc] { sc.NewGameConfirm(); },
               "NEW GAME", 26, kWhite);
    sc.NewGameAsk = ask;
}

void BuildRate(SceneUi& ui, SceneObject* canvas, ShapeChecker& sc) {
    SceneObject* rate = Backdrop(ui, "RateUI", canvas, kShade);
    SceneObject* card = &ui.Picture("rateCard", rate, kMiddle, {0, 0}, {450, 360}, "panel", kWhite)->gameObject();
    ui.Picture("rateStar", card, kMiddle, {0, 120}, {64, 64}, "star", kHighlight);
    ui.Label("rateTxt", card, kMiddle, {0, 50}, {410, 50}, "Enjoying the game?", 32, kInk, true);
    ui.Label("rateHint", card, kMiddle, {0, 5}, {410, 34}, "A rating in the store helps a lot.", 20, kInkSoft);
    ui.Control("Rated", card, kMiddle, {0, -60}, {300, 72}, "panel", kGo, [&sc, rate] {
        sc.Rated();
        sc.GoStorePage();
        rate->SetActive(false);
    }, "RATE NOW", 26, kWhite);
    ui.Control("RateClose", card, kMiddle, {0, -140}, {300, kThumb}, "panel", Color::Rgb255(226, 232, 240),
               [rate] { rate->SetActive(false); }, "LATER", 22);
    sc.RateUI = rate;
}

// A small podium drawn from three bars: the leaderboards' picture.
void Podium(SceneUi& ui, SceneObject* parent) {
    ui.Picture("podiumLeft", parent, kMiddle, {-14, -6}, {12, 20}, "white", kWhite);
    ui.Picture("podiumMiddle", parent, kMiddle, {0, -1}, {12, 30}, "white", kHighlight);
    ui.Picture("podiumRight", parent, kMiddle, {14, -9}, {12, 14}, "white", kWhite);
}

}  // namespace

void BuildStackriseHome(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    eng::Engine& engine = canvas->scene().engine();
    sc.homeUI = ui.Panel("homeUI", canvas, kMenuDay, false, 1);
    SceneObject* home = &sc.homeUI->gameObject();
    bm.menuImages.push_back(home->GetComponent<eng::Image>());
    // Each board has its own colours (and the night ones), so a player knows which board this is.
    eng::Image* homeBack = home->GetComponent<eng::Image>();
    home->AddComponent<LiveView>()->refresh = [&bm, homeBack] { homeBack->color = MenuColor(!bm.eraseMode, bm.nightMode); };

    ui.Label("title", home, kTop, {0, -138}, {500, 82}, bm.eraseMode ? "STACKRISE" : kCutRefillName,
             bm.eraseMode ? 64 : 52, kWhite, true);
    ui.Label("subtitle", home, kTop, {0, -202}, {500, 30}, bm.eraseMode ? "TRACE  \xC2\xB7  CUT  \xC2\xB7  CLIMB" : "STACKRISE  \xC2\xB7  THE OTHER BOARD",
             22, Color(1, 1, 1, 0.85f), true);

    auto play = [&sc](std::function<void()> setUp) {
        return [setUp, &sc] {
            setUp();
            sc.Starter();
        };
    };
    // A mode with a game in progress goes on with it; the card's "NEW GAME" starts afresh,
    // once the player has said the waiting game may go.
    auto askFirst = [&sc](std::function<void()> startNew) {
        return [&sc, startNew = std::move(startNew)] { sc.NewGameAskFor(startNew); };
    };
    using gamesave::Mode;
    auto goOn = [&bm, &play](Mode mode, std::function<void()> setUp) {
        return [&bm, mode, fresh = play(std::move(setUp))] {
            if (!bm.ResumeGame(mode)) fresh();
        };
    };
    SceneObject* endless = ModeCard(ui, home, "EndlessMode", {0, 172}, "RISING", "rows rise from below",
                                    goOn(Mode::Rising, [&bm] { bm.EndlessMode(); }));
    bm.highSTxt = ui.Label("highSTxt", endless, kMiddle, {122, 0}, {120, 100}, "Stage\n1", 30, kInk, true);
    AddContinueRow(ui, endless, "EndlessMode", true, bm, Mode::Rising, askFirst(play([&bm] { bm.EndlessMode(); })));
    SceneObject* statc = ModeCard(ui, home, "StatcMode", {0, 3}, "STATIC", "a full board, no rising",
                                  goOn(Mode::Static, [&bm] { bm.StatcMode(); }));
    bm.highStTxt = ui.Label("highStTxt", statc, kMiddle, {122, 0}, {120, 100}, "Best\n0", 30, kInk, true);
    AddContinueRow(ui, statc, "StatcMode", true, bm, Mode::Static, askFirst(play([&bm] { bm.StatcMode(); })));

    SceneObject* levels = &ui.Control("LevelsMode", home, kMiddle, {-98, -158}, kSmallCardSize, "panel", kWhite,
                                      goOn(Mode::Levels, [&bm] { bm.LevelsMode(); }))
                               ->gameObject();
    ui.Label("LevelsMode caption", levels, kMiddle, {0, 18}, {170, 40}, "LEVELS", 28, kInk, true);
    ui.Label("LevelsMode hint", levels, kMiddle, {0, -20}, {170, 26}, "fill the bar", 18, kInkSoft);
    AddContinueRow(ui, levels, "LevelsMode", false, bm, Mode::Levels, askFirst(play([&bm] { bm.LevelsMode(); })));

    // The number puzzle is a scene of its own; until the app has it, the card says so and takes
    // no touch (a fade towards a scene that cannot load would cover the screen for good).
    const bool numbers = engine.HasScene("Numoria");
    eng::Button* mathButton = ui.Control("MathLevel", home, kMiddle, {98, -158}, kSmallCardSize, "panel", kWhite,
                                         [&bm] { bm.MathLevel(); });
    SceneObject* math = &mathButton->gameObject();
    ui.Label("MathLevel caption", math, kMiddle, {0, 24}, {170, 32}, "NUMBERS", 26, kInk, true);
    bm.highSMathTxt = ui.Label("highSMathTxt", math, kMiddle, {0, -20}, {170, 46}, "Best\n0", 18, kInkSoft);
    if (!numbers) {
        mathButton->interactable = false;
        bm.highSMathTxt->gameObject().SetActive(false);
        ui.Label("MathLevel soon", math, kMiddle, {0, -20}, {170, 30}, "COMING SOON", 18, kInk, true);
    }

    // The other board of this puzzle, and back.
    if (bm.eraseMode)
        ui.Control("LoadBlacks", home, kMiddle, {0, -277}, {380, 72}, "panel", kWhite,
                   FadeToScene(bm, [&bm] { bm.LoadBlacks(); }), "CUT & REFILL", 26);
    else
        ui.Control("LoadStackrise", home, kMiddle, {0, -277}, {380, 72}, "panel", kWhite,
                   FadeToScene(bm, [e = &engine] { e->LoadScene(kStackriseSceneName); }), "RISE & CLEAR", 26);

    eng::Button* ach = RoundControl(ui, home, "AchUI", {-120, 110}, [&sc] { sc.AchUI(); });
    ui.Picture("achIcon", &ach->gameObject(), kMiddle, {0, 0}, {46, 46}, "trophy", kHighlight);
    eng::Button* opts = RoundControl(ui, home, "OptionsOpen", {0, 110}, [&sc] {
        if (sc.OptionsPanel) sc.OptionsPanel->SetActive(true);
    });
    ui.Picture("settingsIcon", &opts->gameObject(), kMiddle, {0, 0}, {50, 50}, "settings", kWhite);
    eng::Button* boards =
        RoundControl(ui, home, "PostScoreOnLeaderBoard", {120, 110}, [&sc] { sc.PostScoreOnLeaderBoard(); });
    Podium(ui, &boards->gameObject());

    // The cross-promotion reward: tapping it grants its achievement once, then it goes.
    SceneObject* bonus = &ui.Control("ZorvuAch", home, kTopRight, {-84, -54}, {140, kThumb}, "panel",
                                     Color(1, 1, 1, 0.95f), [&sc] {
                                         sc.ZorvuAch();
                                         // Say what the tap gave before the control goes.
                                         if (sc.infoTxt) {
                                             sc.infoTxt->text = sc.loginSuccessful
                                                                    ? "Achievement unlocked: Zorvu"
                                                                    : "Achievement Zorvu: unlocked at the next sign-in";
                                             sc.Invoke("ClearInfoTxt", 2.5, [&sc] { sc.ClearInfoTxt(); });
                                         }
                                     })
                              ->gameObject();
    ui.Picture("bonusIcon", bonus, kMiddle, {-42, 0}, {32, 32}, "trophy", kHighlight);
    ui.Label("bonusTxt", bonus, kMiddle, {16, 0}, {84, 30}, "BONUS", 20, kInk, true);
    sc.ZorvuAchB = bonus;

    // The drawing board is a scene of its own: its card sits in the corner facing the bonus.
    if (engine.HasScene("DrawBoard")) {
        SceneObject* draw = &ui.Control("DrawBoard", home, {0.0f, 1.0f}, {84, -54}, {140, kThumb}, "panel",
                                        Color(1, 1, 1, 0.95f), FadeToScene(bm, [e = &engine] { e->LoadScene("DrawBoard"); }))
                                 ->gameObject();
        ui.Picture("drawBoardIcon", draw, kMiddle, {-42, 0}, {32, 32}, "cube", kMenuDay);
        ui.Label("drawBoardTxt", draw, kMiddle, {16, 0}, {84, 30}, "DRAW", 20, kInk, true);
    }
    // The ball course likewise, between the two.
    if (engine.HasScene("BallCourse")) {
        SceneObject* course = &ui.Control("BallCourse", home, {0.5f, 1.0f}, {0, -54}, {150, kThumb}, "panel",
                                          Color(1, 1, 1, 0.95f), FadeToScene(bm, [e = &engine] { e->LoadScene("BallCourse"); }))
                                   ->gameObject();
        ui.Picture("ballCourseIcon", course, kMiddle, {-46, 0}, {26, 26}, "disc", Color::Rgb255(255, 92, 128));
        ui.Label("ballCourseTxt", course, kMiddle, {18, 0}, {96, 30}, "COURSE", 20, kInk, true);
    }

    BuildOptions(ui, home, bm, sc);
    BuildCredits(ui, home, sc);
    BuildEraseQuestion(ui, home, sc);
    BuildNewGameQuestion(ui, home, sc);
    BuildRate(ui, canvas, sc);
}
