/*
 * Builds the block puzzle's whole canvas in one pass and gives the board and screen controllers
 * pointers to the widgets they later change. The in-play display comes first, then the end screen,
 * the home menu and last the cover for the number puzzle, so later layers lie over earlier ones.
 * Control flows back through button callbacks that call the controllers on a press. Hidden parts
 * are created up front and switched off, so showing one later means activating or fading an
 * existing object.
 */
#include "game/scenes/StackriseScreens.h"

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/WorldAnchor.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

constexpr Color kWhite = Color(1, 1, 1, 1);
constexpr Color kInk = SceneUi::kInk;
constexpr Color kDeepBlue = Color::Rgb255(24, 54, 108);
constexpr Color kMenuDay = Color::Rgb255(62, 140, 214);
constexpr Color kHighlight = Color::Rgb255(255, 216, 0);
constexpr Color kGo = Color::Rgb255(86, 196, 118);
constexpr Color kShade = Color::Rgb255(8, 20, 44, 0.8f);

// Anchors are fractions of the parent with y pointing up, and positions are offsets from them: the
// score at kTop with y -84 sits 84 units below the top edge, while kBottom items use positive y.
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};

// Builds a clip with one curve and takes its length from the last key, so keys must be non-empty
// and in time order: scorePulse, with keys at 0, 0.1 and 0.25, lasts 0.25. Curves pushed on
// afterwards do not lengthen the clip.
eng::AnimClip Clip(const std::string& name, eng::AnimTrack track, std::vector<std::pair<float, Vec3>> keys) {
    eng::AnimClip clip;
    clip.name = name;
    eng::AnimCurve curve;
    curve.track = track;
    for (auto& [t, v] : keys) curve.keys.push_back({t, v});
    clip.length = keys.back().first;
    clip.curves.push_back(std::move(curve));
    return clip;
}

// The clip is stored by value in the component, so a caller that wants a second curve must add it
// through clips[0] of the returned pointer.
eng::Animation* Animate(SceneObject& o, eng::AnimClip clip) {
    auto* a = o.AddComponent<eng::Animation>();
    a->clips.push_back(std::move(clip));
    return a;
}

// ---- in play: the top bar, the power-up button, the tutorial caption, floating captions ----

void BuildHud(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    eng::Image* bar = ui.Picture("TopBar", canvas, kTop, {0, 0}, {0, 124}, "white", kMenuDay);
    // With anchors at both sides the zero width given above is added to the full canvas width, so
    // the bar spans any screen. The top pivot makes its 124 units hang down from the edge.
    auto* rt = bar->gameObject().GetComponent<eng::RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    // The bar goes into menuImages before the home panel, which BuildHome appends; both start in
    // kMenuDay. Swapping the builders would swap their indices.
    bm.menuImages.push_back(bar);
    SceneObject* top = &bar->gameObject();

    bm.curLvlTxt = ui.Label("curLvlTxt", top, kTop, {-185, -28}, {130, 32}, "Stage 1", 22, kWhite, true);
    // The tint is stored before the picture is made because the picture call reads it; this way
    // the bed starts in the same colour the board keeps as its resting value.
    bm.sliderBGColor = Color(1, 1, 1, 0.3f);
    bm.sliderGlowColor = Color::Rgb255(255, 240, 150);
    bm.sliderBGImage = ui.Picture("sliderBGImage", top, kTop, {10, -28}, {236, 26}, "bar", bm.sliderBGColor);
    // The slider is a child of its bed and smaller, 222 by 14 inside 236 by 26, which leaves a rim
    // of 7 units at the ends and 6 above and below.
    SceneObject* sliderObj = ui.Node("ProgressSlider", &bm.sliderBGImage->gameObject(), kMiddle, {0, 0}, {222, 14});
    sc.ProgressSlider = sliderObj->AddComponent<eng::Slider>();
    sc.ProgressSlider->fillColor = kHighlight;
    sc.ProgressSlider->backgroundColor = Color::Rgb255(20, 40, 80, 0.5f);
    // Keep this in step with the "0/80" caption below, which shows the same goal until the game
    // writes its own text.
    sc.ProgressSlider->SetMaxValue(80);
    sc.SliImg = ui.Picture("SliImg", &bm.sliderBGImage->gameObject(), {1.0f, 0.5f}, {14, 0}, {34, 34}, "star", kDeepBlue);
    bm.nxtLvlTxt = ui.Label("nxtLvlTxt", top, kTop, {200, -28}, {110, 32}, "0/80", 22, kWhite, true);

    bm.scoreTxt = ui.Label("scoreTxt", top, kTop, {0, -84}, {280, 60}, "0", 52, kWhite, true);
    bm.scoreTxtAnim = Animate(bm.scoreTxt->gameObject(),
                              Clip("scorePulse", eng::AnimTrack::RectScale,
                                   {{0, {1, 1, 1}}, {0.1f, {1.18f, 1.18f, 1}}, {0.25f, {1, 1, 1}}}));
    bm.bestScoreTxt = ui.Label("bestScoreTxt", top, {1, 1}, {-74, -88}, {140, 30}, "", 22, kWhite);
    ui.Control("Starter", top, {0, 1}, {52, -86}, {84, 46}, "panel", Color(1, 1, 1, 0.9f), [&sc] { sc.Starter(); },
               "MENU", 20);

    // The row power-up: its charge ring, its ready picture and a pulse when it fills.
    eng::Button* pwr = ui.Control("pwrButton", canvas, kBottom, {0, 85}, {84, 84}, "disc", kDeepBlue,
                                  [&bm] { bm.RowPowerupActivate(); });
    // The uncharged state is made of three settings: a button that takes no presses, a ring filled
    // to 0 and a hidden ready picture. Changing one alone would show a charge that the others
    // contradict.
    pwr->interactable = false;
    bm.pwrButton = pwr;
    bm.pwrSliderImg = ui.Picture("pwrSliderImg", &pwr->gameObject(), kMiddle, {0, 0}, {84, 84}, "ring", kHighlight);
    bm.pwrSliderImg->fillMethod = eng::FillMethod::Radial360;
    bm.pwrSliderImg->fillAmount = 0;
    bm.pwrImg = ui.Picture("pwrImg", &pwr->gameObject(), kMiddle, {0, 0}, {48, 48}, "powerup", kWhite);
    bm.pwrImg->gameObject().SetActive(false);
    bm.pwrButtonAnim = Animate(pwr->gameObject(), Clip("pwrPulse", eng::AnimTrack::RectScale,
                                                       {{0, {1, 1, 1}}, {0.15f, {1.15f, 1.15f, 1}}, {0.3f, {1, 1, 1}}}));

    // Tutorial hands and the power-up hint: pictures over world points of the board, drawn
    // above the cubes; the game moves them by their world position.
    auto hand = [&](const std::string& name, Vec3 world) {
        SceneObject* o = &ui.Picture(name, canvas, {0, 0}, {0, 0}, {96, 96}, "hand", kWhite)->gameObject();
        // This position is in world units, not canvas units, because the WorldAnchor added next
        // works from it. Moving a hand by its anchored position instead would bypass that link to
        // the board.
        o->transform.localPosition = world;
        o->AddComponent<WorldAnchor>();
        o->SetActive(false);
        return o;
    };
    bm.hand0 = hand("hand0", {2.5f, 1.5f, 0.6f});
    bm.hand0St = hand("hand0St", {1.0f, 1.5f, 0.1f});
    bm.hand = hand("hand", {1.5f, 1.5f, 0.6f});
    bm.hand2 = hand("hand2", {1.0f, 1.5f, 0.6f});
    bm.hand3 = hand("hand3", {3.0f, 1.5f, 0.6f});
    bm.handCl = hand("handCl", {2.5f, 1.5f, 1.6f});
    bm.pwrHand = hand("pwrHand", {3.4f, 1.5f, -1.9f});

    SceneObject* arrows = ui.Node("arrows", canvas, kMiddle, {0, -40}, {540, 80});
    ui.Picture("arrowLeft", arrows, {0, 0.5f}, {30, 0}, {56, 56}, "arrow", kHighlight);
    // One arrow sprite serves both sides; the negative x scale mirrors it for the right edge.
    ui.Picture("arrowRight", arrows, {1, 0.5f}, {-30, 0}, {56, 56}, "arrow", kHighlight)
        ->gameObject().GetComponent<eng::RectTransform>()->scale = {-1, 1};
    arrows->SetActive(false);
    bm.arrows = arrows;

    // The caption sits on a soft backing so it reads on the day and the night background.
    SceneObject* tuto = ui.Node("tutoTxt", canvas, kBottom, {0, 77}, {500, 60});
    // Backing and text are components of one object, so switching tutoTxt on or off always shows
    // or hides them together.
    auto* backing = tuto->AddComponent<eng::Image>();
    backing->sprite = "panel";
    backing->color = Color::Rgb255(8, 20, 44, 0.55f);
    bm.tutoTxt = tuto->AddComponent<eng::Text>();
    bm.tutoTxt->fontSize = 24;
    bm.tutoTxt->color = kWhite;
    bm.tutoTxt->bold = true;
    tuto->SetActive(false);
    SceneObject* nom = &ui.Picture("nomTuto", canvas, kBottom, {0, 160}, {90, 90}, "hand", kWhite)->gameObject();
    nom->SetActive(false);
    bm.nomTuto = nom;

    // Floating captions: the game moves the holder to a world point, the anchor keeps the
    // caption over it on screen.
    SceneObject* plusHolder = ui.Node("plusAnimTxtHolder", canvas, {0, 0}, {0, 0}, {0, 0});
    plusHolder->AddComponent<WorldAnchor>();
    // The rise animates the label's offset inside its holder while the anchor works on the holder
    // itself. Putting both on one object would make them fight over its position.
    bm.plusAnimTxt = ui.Label("plusAnimTxt", plusHolder, kMiddle, {0, 0}, {200, 50}, "", 40, kHighlight, true);
    bm.plusAnimTxtAnim = Animate(bm.plusAnimTxt->gameObject(),
                                 Clip("plusRise", eng::AnimTrack::AnchoredPosition, {{0, {0, 0, 0}}, {0.8f, {0, 70, 0}}}));
    // Alpha is carried in the x part of each key. The caption stays opaque until 0.5 and is gone
    // at 0.8, the moment the rise ends, so the clip's length needs no change.
    bm.plusAnimTxtAnim->clips[0].curves.push_back(
        eng::AnimCurve{eng::AnimTrack::Alpha, {{0, {1, 0, 0}}, {0.5f, {1, 0, 0}}, {0.8f, {0, 0, 0}}}});

    SceneObject* comboHolder = ui.Node("comboTxtHolder", canvas, {0, 0}, {0, 0}, {0, 0});
    comboHolder->AddComponent<WorldAnchor>();
    SceneObject* combo = ui.Node("comboTxt", comboHolder, kMiddle, {0, 0}, {208, 99});
    auto* comboBack = combo->AddComponent<eng::Image>();
    comboBack->sprite = "panel";
    comboBack->color = Color::Rgb255(8, 20, 44, 0.6f);
    bm.comboTxt = combo->AddComponent<eng::Text>();
    bm.comboTxt->fontSize = 34;
    bm.comboTxt->color = kHighlight;
    bm.comboTxt->bold = true;
    auto* comboAnim = Animate(*combo, Clip("comboPop", eng::AnimTrack::RectScale,
                                           {{0, {0.6f, 0.6f, 1}}, {0.15f, {1.1f, 1.1f, 1}}, {0.3f, {1, 1, 1}}}));
    comboAnim->clips[0].curves.push_back(
        eng::AnimCurve{eng::AnimTrack::Alpha, {{0, {1, 0, 0}}, {1.3f, {1, 0, 0}}, {1.7f, {0, 0, 0}}}});
    // Clip set the length to 0.3, the last key of the pop. The fade added above runs from 1.3 to
    // 1.7, so without this longer length it would be cut off and the caption would stay visible.
    comboAnim->clips[0].length = 1.7f;
    // Naming the clip here lets the component start it without a call from the board, unlike the
    // score, power-up and plus animations, which set no such name.
    comboAnim->playAutomatically = "comboPop";
    combo->SetActive(false);

    sc.infoTxt = ui.Label("infoTxt", canvas, kBottom, {0, 22}, {500, 30}, "", 20, kWhite);
}

// ---- the home screen with its mode controls and panels ----

void BuildHome(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    sc.homeUI = ui.Panel("homeUI", canvas, kMenuDay, false, 1);
    SceneObject* home = &sc.homeUI->gameObject();
    bm.menuImages.push_back(home->GetComponent<eng::Image>());

    ui.Label("title", home, kTop, {0, -150}, {500, 90}, "STACKRISE", 64, kWhite, true);

    // Wraps a mode choice so that the board's mode is set before Starter runs; the reverse order
    // would start with the previous mode. setUp is captured by value because the parameter is gone
    // once this helper returns, long before a press.
    auto mode = [&](const std::string& name, Vec2 pos, Vec2 size, std::function<void()> setUp) {
        return ui.Control(name, home, kMiddle, pos, size, "panel", kWhite, [setUp, &sc] {
            setUp();
            sc.Starter();
        });
    };
    SceneObject* endless = &mode("EndlessMode", {0, 170}, {320, 120}, [&bm] { bm.EndlessMode(); })->gameObject();
    // Two label names differ by one letter: highSTxt shows the stage on the endless control,
    // highStTxt the best score on the other. A mix-up compiles without complaint.
    bm.highSTxt = ui.Label("highSTxt", endless, kMiddle, {0, 0}, {320, 120}, "Stage\n1", 34, kInk, true);
    SceneObject* statc = &mode("StatcMode", {0, 30}, {320, 120}, [&bm] { bm.StatcMode(); })->gameObject();
    bm.highStTxt = ui.Label("highStTxt", statc, kMiddle, {0, 0}, {320, 120}, "Best\n0", 34, kInk, true);
    SceneObject* levels = &mode("LevelsMode", {-85, -95}, {150, 80}, [&bm] { bm.LevelsMode(); })->gameObject();
    ui.Label("LevelsMode caption", levels, kMiddle, {0, 0}, {150, 80}, "LEVELS", 26, kInk, true);

    // This control and LoadBlacks bypass the mode helper: they call the board alone and never
    // Starter.
    SceneObject* math =
        &ui.Control("MathLevel", home, kMiddle, {85, -95}, {150, 80}, "panel", kWhite, [&bm] { bm.MathLevel(); })
             ->gameObject();
    ui.Label("MathLevel caption", math, kMiddle, {0, 16}, {150, 30}, "NUMBERS", 22, kInk, true);
    bm.highSMathTxt = ui.Label("highSMathTxt", math, kMiddle, {0, -14}, {150, 30}, "Best\n0", 18, kInk);
    ui.Control("LoadBlacks", home, kMiddle, {0, -200}, {320, 80}, "panel", kWhite, [&bm] { bm.LoadBlacks(); },
               "CUT & REFILL", 26);

    eng::Button* night = ui.Control("nightModeSwitch", home, kBottom, {-120, 110}, {84, 84}, "disc", kDeepBlue,
                                    [&bm] { bm.nightModeSwitch(); });
    ui.Picture("nightIcon", &night->gameObject(), kMiddle, {0, 0}, {50, 50}, "night", kWhite);
    eng::Button* sfx = ui.Control("SfxOnf", home, kBottom, {0, 110}, {84, 84}, "disc", Color::Rgb255(84, 149, 202),
                                  [&sc] { sc.SfxOnf(); });
    // sfxImage2 is the button's own disc and sfxImage the icon on top of it, so the screen
    // controller can change the two separately.
    sc.sfxImage2 = sfx->gameObject().GetComponent<eng::Image>();
    sc.sfxImage = ui.Picture("sfxImage", &sfx->gameObject(), kMiddle, {0, 0}, {52, 52}, "sound_on", kWhite);
    // OptionsPanel is still unset at this point and is assigned further down. The callback reads
    // it through sc at the moment of the press, so the build order does no harm; copying the
    // pointer here would capture the old value.
    eng::Button* opts = ui.Control("OptionsOpen", home, kBottom, {120, 110}, {84, 84}, "disc", kDeepBlue,
                                   [&sc] { if (sc.OptionsPanel) sc.OptionsPanel->SetActive(true); });
    ui.Picture("settingsIcon", &opts->gameObject(), kMiddle, {0, 0}, {50, 50}, "settings", kWhite);
    sc.ZorvuAchB = &ui.Control("ZorvuAch", home, {1, 1}, {-56, -56}, {72, 72}, "disc", kDeepBlue,
                               [&sc] { sc.ZorvuAch(); })
                        ->gameObject();
    ui.Picture("trophyIcon", sc.ZorvuAchB, kMiddle, {0, 0}, {44, 44}, "trophy", kHighlight);

    // Options over the home screen; the back key closes credits first, then options.
    SceneObject* options = ui.Stretch("OptionsPanel", home);
    auto* optionsBg = options->AddComponent<eng::Image>();
    optionsBg->sprite = "white";
    optionsBg->color = kShade;
    // As a raycast target the full-screen shade takes presses that miss its own buttons, so the
    // home controls beneath do not react.
    optionsBg->raycastTarget = true;
    float y = 220;
    // Each call places one row and then lowers y, which is shared by reference, so the order of
    // the calls is the order on screen. The five rows land at 220, 120, 20, -80 and -180, with 24
    // units between the 76-high buttons.
    auto item = [&](const std::string& name, const std::string& caption, std::function<void()> fn) {
        ui.Control(name, options, kMiddle, {0, y}, {340, 76}, "panel", kWhite, std::move(fn), caption, 26);
        y -= 100;
    };
    item("AchUI", "ACHIEVEMENTS", [&sc] { sc.AchUI(); });
    item("PostScoreOnLeaderBoard", "LEADERBOARDS", [&sc] { sc.PostScoreOnLeaderBoard(); });
    item("GoDrizzleFox", "MORE GAMES", [&sc] { sc.GoDrizzleFox(); });
    item("CreditsOpen", "CREDITS", [&sc] { if (sc.CreditsPanel) sc.CreditsPanel->SetActive(true); });
    item("PrefsDelete", "RESET PROGRESS", [&sc] { sc.PrefsDelete(); });
    ui.Control("OptionsClose", options, {1, 1}, {-56, -56}, {72, 72}, "close", kWhite,
               [options] { options->SetActive(false); });
    options->SetActive(false);
    sc.OptionsPanel = options;

    // Credits are a sibling of the options panel, created after it, so they cover it while it
    // stays open; closing them brings the options back into view.
    SceneObject* credits = ui.Stretch("CreditsPanel", home);
    auto* creditsBg = credits->AddComponent<eng::Image>();
    creditsBg->sprite = "white";
    creditsBg->color = kDeepBlue;
    creditsBg->raycastTarget = true;
    ui.Label("creditsTxt", credits, kMiddle, {0, 60}, {480, 300},
             "STACKRISE\n\nTrace the shapes on offer,\nclear rows, climb the stages.", 28, kWhite, true);
    ui.Control("CreditsClose", credits, {1, 1}, {-56, -56}, {72, 72}, "close", kWhite,
               [credits] { credits->SetActive(false); });
    credits->SetActive(false);
    sc.CreditsPanel = credits;

    // The rating prompt hangs from the canvas rather than from the home panel, so hiding or fading
    // the home screen leaves it untouched.
    SceneObject* rate = ui.Stretch("RateUI", canvas);
    auto* rateBg = rate->AddComponent<eng::Image>();
    rateBg->sprite = "white";
    rateBg->color = kShade;
    rateBg->raycastTarget = true;
    ui.Label("rateTxt", rate, kMiddle, {0, 120}, {460, 120}, "Enjoying the game?", 34, kWhite, true);
    ui.Control("Rated", rate, kMiddle, {0, 0}, {300, 80}, "panel", kGo, [&sc, rate] {
        sc.Rated();
        rate->SetActive(false);
    }, "RATE", 28, kWhite);
    ui.Control("RateClose", rate, kMiddle, {0, -100}, {300, 70}, "panel", kWhite,
               [rate] { rate->SetActive(false); }, "LATER", 24);
    rate->SetActive(false);
    sc.RateUI = rate;
}

// ---- the end screen ----

void BuildEnd(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    sc.EndUI = ui.Panel("EndUI", canvas, kShade, false, 0);
    SceneObject* end = &sc.EndUI->gameObject();
    sc.EndTxt = ui.Label("EndTxt", end, kMiddle, {0, 300}, {520, 80}, "", 46, kWhite, true);
    // The board sets this panel's picture ("return" or "PlayImg") by resource name.
    eng::Image* panel = ui.Picture("endScorePanel", end, kMiddle, {0, 150}, {380, 170}, "return", kWhite);
    bm.endScoreTxt = ui.Label("endScoreTxt", &panel->gameObject(), kMiddle, {0, 0}, {360, 150}, "", 38, kInk, true);
    bm.LvlsTxt = ui.Label("LvlsTxt", end, kMiddle, {0, 40}, {300, 40}, "", 28, kWhite, true);

    // The revive and restart groups occupy the same spot at y -90. Revive starts visible and
    // restart hidden, so whoever shows one has to hide the other or they overlap.
    SceneObject* revive = ui.Node("reviveButton", end, kMiddle, {0, -90}, {220, 220});
    eng::Button* request = ui.Control("ReviveRequest", revive, kMiddle, {0, 10}, {150, 150}, "disc", kGo,
                                      [&bm] { bm.ReviveRequest(); });
    ui.Picture("reviveIcon", &request->gameObject(), kMiddle, {0, 0}, {70, 70}, "play", kWhite);
    // At 176 units the ring is wider than the 150-unit disc, so a 13-unit rim stays visible around
    // it as its fill changes.
    bm.reviveImg = ui.Picture("reviveImg", &request->gameObject(), kMiddle, {0, 0}, {176, 176}, "ring", kWhite);
    bm.reviveImg->fillMethod = eng::FillMethod::Radial360;
    bm.reviveCaption = &ui.Label("reviveCaption", revive, kMiddle, {0, -100}, {300, 40}, "REVIVE?", 28, kWhite, true)
                            ->gameObject();
    bm.reviveCaption->SetActive(false);
    // The refusal sits inside the revive group and disappears with the offer. Its offset of -170
    // adds to the group's -90, which puts it at -260 on the end panel, above the home control at
    // -340.
    ui.Control("ContinueEnd", revive, kMiddle, {0, -170}, {240, 60}, "panel", kWhite, [&bm] { bm.ContinueEnd(); },
               "NO THANKS", 24);
    bm.reviveButton = revive;

    SceneObject* rest = ui.Node("restButton", end, kMiddle, {0, -90}, {220, 220});
    eng::Button* again = ui.Control("LEndUI", rest, kMiddle, {0, 10}, {150, 150}, "disc", kGo, [&sc] { sc.LEndUI(); });
    ui.Picture("restartIcon", &again->gameObject(), kMiddle, {0, 0}, {80, 80}, "restart", kWhite);
    rest->SetActive(false);
    bm.restButton = rest;

    sc.homeTxt = &ui.Control("homeTxt", end, kMiddle, {0, -340}, {200, 64}, "panel", kWhite, [&sc] { sc.Starter(); },
                             "HOME", 26)
                      ->gameObject();
    sc.homeTxt->SetActive(false);
}

}  // namespace

// Button callbacks keep references to bm and sc, so both must outlive the canvas. It also has to
// run before anything uses the widget pointers it fills in.
void BuildStackriseScreens(eng::Scene& s, BoardManager& bm, ShapeChecker& sc) {
    // This helper dies when the function returns. Stored callbacks must therefore never capture
    // ui, though the local layout lambdas may.
    SceneUi ui(s);
    SceneObject* canvasObj = s.CreateObject("Canvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    canvas->referenceResolution = {540, 960};
    // Width and height weigh equally in the scaling against the 540 by 960 layout; a 1080 by 1920
    // screen doubles everything.
    canvas->matchWidthOrHeight = 0.5f;

    BuildHud(ui, canvasObj, bm, sc);
    BuildEnd(ui, canvasObj, bm, sc);
    BuildHome(ui, canvasObj, bm, sc);

    // The stage celebration bursts over the board, behind the end screen's shade.
    SceneObject* parts = s.CreateObject("lvlCompParts");
    parts->transform.localPosition = Vec3(2.5f, 2.0f, 6.0f);
    auto* fx = parts->AddComponent<eng::ParticleEffect>();
    fx->count = 60;
    fx->duration = 1.6f;
    fx->lifetime = 1.2f;
    fx->speed = 5.0f;
    fx->size = 0.28f;
    fx->startColor = kHighlight;
    // Alpha 0 at the end lets the particles fade out instead of vanishing abruptly.
    fx->endColor = Color::Rgb255(255, 120, 60, 0);
    // The object stays active after its burst, so it has to be switched off before activating it
    // can show another one.
    fx->deactivateWhenDone = false;
    parts->SetActive(false);
    sc.lvlCompParts = parts;

    // Faded in over everything before the number puzzle loads.
    bm.mathPanel = ui.Panel("mathPanel", canvasObj, kDeepBlue, false, 0);
}
