#include "game/stackrise/StackriseScreens.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "engine/prefs/Prefs.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/LiveView.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/StackriseHome.h"
#include "game/common/WorldAnchor.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/HandMove.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/BlackHint.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

using namespace palette;

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};
// How far the tutorial caption's lines stay in from the ends of their backing.
constexpr float kCaptionInset = 14;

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

eng::Animation* Animate(SceneObject& o, eng::AnimClip clip) {
    auto* a = o.AddComponent<eng::Animation>();
    a->clips.push_back(std::move(clip));
    return a;
}

// ---- in play: the top bar, the power-up button, the tutorial caption, floating captions ----

// The header: stage and progress bar, score, best line and the way to the menu.
void BuildTopBar(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    eng::Image* bar = ui.Picture("TopBar", canvas, kTop, {0, 0}, {0, 124}, "white", kMenuDay);
    auto* rt = bar->gameObject().GetComponent<eng::RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    bm.menuImages.push_back(bar);
    SceneObject* top = &bar->gameObject();
    // Night and board colours: by night the header is darker than the background under it.
    top->AddComponent<LiveView>()->refresh = [&bm, bar] { bar->color = HeaderColor(!bm.eraseMode, bm.nightMode); };

    bm.curLvlTxt = ui.Label("curLvlTxt", top, kTop, {-185, -28}, {130, 32}, "Stage 1", 22, kWhite, true);
    bm.sliderBGColor = Color(1, 1, 1, 0.3f);
    bm.sliderGlowColor = Color::Rgb255(255, 240, 150);
    // The bar, its star and the count each keep their own room, whatever the numbers.
    bm.sliderBGImage = ui.Picture("sliderBGImage", top, kTop, {-8, -28}, {204, 26}, "bar", bm.sliderBGColor);
    SceneObject* sliderObj = ui.Node("ProgressSlider", &bm.sliderBGImage->gameObject(), kMiddle, {0, 0}, {190, 14});
    sc.ProgressSlider = sliderObj->AddComponent<eng::Slider>();
    sc.ProgressSlider->fillColor = kHighlight;
    sc.ProgressSlider->backgroundColor = Color::Rgb255(20, 40, 80, 0.5f);
    sc.ProgressSlider->SetMaxValue(80);
    sc.SliImg = ui.Picture("SliImg", &bm.sliderBGImage->gameObject(), {1.0f, 0.5f}, {14, 0}, {34, 34}, "star", kDeepBlue);
    bm.nxtLvlTxt = ui.Label("nxtLvlTxt", top, kTop, {198, -28}, {124, 32}, "0/80", 22, kWhite, true);

    bm.scoreTxt = ui.Label("scoreTxt", top, kTop, {0, -84}, {228, 60}, "0", 52, kWhite, true);
    bm.scoreTxtAnim = Animate(bm.scoreTxt->gameObject(),
                              Clip("scorePulse", eng::AnimTrack::RectScale,
                                   {{0, {1, 1, 1}}, {0.1f, {1.18f, 1.18f, 1}}, {0.25f, {1, 1, 1}}}));
    bm.bestScoreTxt = ui.Label("bestScoreTxt", top, {1, 1}, {-74, -88}, {140, 30}, "", 22, kWhite);
    // Leaving a game for the menu is when the rate panel may ask.
    ui.Control("Starter", top, {0, 1}, {60, -88}, {96, 64}, "panel", Color(1, 1, 1, 0.9f), [&sc] {
        if (!sc.goin) sc.RateCheck();
        sc.Starter();
    }, "MENU", 20);
}

void BuildPowerButton(SceneUi& ui, SceneObject* canvas, BoardManager& bm) {
    // The row power-up: its charge ring, its ready picture and a pulse when it fills.
    eng::Button* pwr = ui.Control("pwrButton", canvas, kBottom, {0, 85}, {84, 84}, "disc", kDeepBlue,
                                  [&bm] { bm.RowPowerupActivate(); });
    pwr->interactable = false;
    bm.pwrButton = pwr;
    ui.Picture("pwrTrack", &pwr->gameObject(), kMiddle, {0, 0}, {84, 84}, "ring", Color(1, 1, 1, 0.22f));
    bm.pwrSliderImg = ui.Picture("pwrSliderImg", &pwr->gameObject(), kMiddle, {0, 0}, {84, 84}, "ring", kHighlight);
    bm.pwrSliderImg->fillMethod = eng::FillMethod::Radial360;
    bm.pwrSliderImg->fillAmount = 0;
    bm.pwrImg = ui.Picture("pwrImg", &pwr->gameObject(), kMiddle, {0, 0}, {48, 48}, "powerup", kWhite);
    bm.pwrImg->gameObject().SetActive(false);
    // What the button does and how far it has charged, before it is ready: an empty track
    // under the charge, the picture dimmed, and a short label under the button.
    SceneObject* charging = ui.Node("pwrCharging", &pwr->gameObject(), kMiddle, {0, 0}, {84, 84});
    ui.Picture("pwrIcon", charging, kMiddle, {0, 8}, {34, 34}, "powerup", Color(1, 1, 1, 0.45f));
    eng::Text* count = ui.Label("pwrCount", charging, kMiddle, {0, -19}, {60, 20}, "0/6", 16, kWhite, true);
    eng::Text* pwrLabel = ui.Label("pwrLabel", &pwr->gameObject(), kMiddle, {0, -53}, {120, 22}, "ROW BLAST", 16, kDeepBlue, true);
    pwr->gameObject().AddComponent<LiveView>()->refresh = [&bm, charging, count, pwrLabel] {
        const bool ready = bm.pwrImg && bm.pwrImg->gameObject().activeSelf();
        if (charging->activeSelf() == ready) charging->SetActive(!ready);
        // Each cut adds 0.17 of a charge: six fill it.
        const float fill = bm.pwrSliderImg ? bm.pwrSliderImg->fillAmount : 0;
        count->text = std::to_string(std::min(6, static_cast<int>(fill / 0.17f + 0.01f))) + "/6";
        pwrLabel->text = bm.rowPwrActivated ? "TAP A ROW" : "ROW BLAST";
        pwrLabel->color = bm.nightMode ? kWhite : kDeepBlue;
    };
    bm.pwrButtonAnim = Animate(pwr->gameObject(), Clip("pwrPulse", eng::AnimTrack::RectScale,
                                                       {{0, {1, 1, 1}}, {0.15f, {1.15f, 1.15f, 1}}, {0.3f, {1, 1, 1}}}));
}

void BuildHands(SceneUi& ui, SceneObject* canvas, BoardManager& bm) {
    // Tutorial hands and the power-up hint: pictures over world points of the board, drawn
    // above the cubes; the game moves them by their world position. Each rests a little below
    // and right of the cube it points at and keeps pressing it while shown; the fingertip sits
    // 0.12 left of and 0.57 above the picture's centre.
    auto hand = [&](const std::string& name, Vec3 world) {
        SceneObject* o = &ui.Picture(name, canvas, {0, 0}, {0, 0}, {96, 96}, "hand", kWhite)->gameObject();
        o->transform.localPosition = world;
        o->AddComponent<WorldAnchor>();
        o->AddComponent<HandMove>()->toward = Vec3(-0.22f, 0.0f, 0.28f);
        o->SetActive(false);
        return o;
    };
    bm.hand0 = hand("hand0", {2.5f, 1.5f, 0.6f});
    bm.hand0St = hand("hand0St", {1.34f, 1.5f, 0.15f});  // presses cube (1, 1)
    bm.hand = hand("hand", {1.5f, 1.5f, 0.6f});
    bm.hand2 = hand("hand2", {2.34f, 1.5f, 0.15f});  // presses cube (2, 1)
    // Tuto moves it to z 3.28 before showing it: it then presses cube (3, 4).
    bm.hand3 = hand("hand3", {3.34f, 1.5f, 0.6f});
    bm.handCl = hand("handCl", {2.5f, 1.5f, 1.6f});
    bm.pwrHand = hand("pwrHand", {3.4f, 1.5f, -1.9f});
}

void BuildRowArrows(SceneUi& ui, SceneObject* canvas, BoardManager& bm) {
    // While the row power-up is armed, every row it can blast (every row with a cube in it)
    // has a pulsing arrow at each end, over the world point beside the row.
    SceneObject* arrows = ui.Stretch("arrows", canvas);
    std::vector<SceneObject*> rowMarks;
    for (int r = 0; r < BoardManager::kRows; ++r) {
        SceneObject* mark = ui.Node("rowArrows" + std::to_string(r), arrows, {0, 0}, {0, 0}, {0, 0});
        for (int side = 0; side < 2; ++side) {
            SceneObject* holder = ui.Node(side ? "arrowRight" : "arrowLeft", mark, {0, 0}, {0, 0}, {0, 0});
            holder->transform.localPosition = Vec3(side ? 5.86f : -0.86f, 0.0f, static_cast<float>(r));
            holder->AddComponent<WorldAnchor>();
            eng::Image* a = ui.Picture("arrow", holder, kMiddle, {0, 0}, {38, 38}, "arrow", kHighlight);
            auto* art = a->gameObject().GetComponent<eng::RectTransform>();
            if (side) art->scale = {-1, 1};
            Animate(a->gameObject(), Clip("arrowPulse", eng::AnimTrack::AnchoredPosition,
                                          {{0, {0, 0, 0}}, {0.3f, {side ? -7.0f : 7.0f, 0, 0}}, {0.6f, {0, 0, 0}}}))
                ->playAutomatically = "arrowPulse";
        }
        rowMarks.push_back(mark);
    }
    arrows->AddComponent<LiveView>()->refresh = [&bm, rowMarks] {
        for (int r = 0; r < BoardManager::kRows; ++r) {
            bool any = false;
            for (int c = 0; c < BoardManager::kColumns && !any; ++c) any = bm.allBlocks[c][r] && bm.allBlocks[c][r]->activeSelf();
            if (rowMarks[r]->activeSelf() != any) rowMarks[r]->SetActive(any);
        }
    };
    arrows->SetActive(false);
    bm.arrows = arrows;
}

void BuildTutorialCaption(SceneUi& ui, SceneObject* canvas, BoardManager& bm) {
    // The caption sits on a soft backing so it reads on the day and the night background. The
    // backing is a little wider than the caption's box, so a long line wraps before it reaches
    // the backing's rounded ends; it follows the caption wherever the layout puts it.
    SceneObject* tutoBack = &ui.Picture("tutoBacking", canvas, kBottom, {-60, 77}, {380, 64}, "panel",
                                        Color::Rgb255(8, 20, 44, 0.55f))->gameObject();
    tutoBack->SetActive(false);
    // Placed for the window's shape by the layout.
    SceneObject* tuto = ui.Node("tutoTxt", canvas, kBottom, {-60, 77}, {380 - 2 * kCaptionInset, 64});
    auto* tutoRt = tuto->GetComponent<eng::RectTransform>();
    auto* backRt = tutoBack->GetComponent<eng::RectTransform>();
    canvas->AddComponent<LiveView>()->refresh = [tuto, tutoRt, tutoBack, backRt] {
        if (tutoBack->activeSelf() != tuto->activeSelf()) tutoBack->SetActive(tuto->activeSelf());
        backRt->anchorMin = tutoRt->anchorMin;
        backRt->anchorMax = tutoRt->anchorMax;
        backRt->anchoredPosition = tutoRt->anchoredPosition;
        backRt->sizeDelta = tutoRt->sizeDelta + Vec2(2 * kCaptionInset, 0);
    };
    bm.tutoTxt = tuto->AddComponent<eng::Text>();
    bm.tutoTxt->fontSize = 20;
    bm.tutoTxt->color = kWhite;
    bm.tutoTxt->bold = true;
    tuto->SetActive(false);
    SceneObject* nom = &ui.Picture("nomTuto", canvas, kBottom, {0, 160}, {90, 90}, "hand", kWhite)->gameObject();
    nom->SetActive(false);
    bm.nomTuto = nom;
}

void BuildFloatingCaptions(SceneUi& ui, SceneObject* canvas, BoardManager& bm) {
    // Floating captions: the game moves the holder to a world point, the anchor keeps the
    // caption over it on screen.
    SceneObject* plusHolder = ui.Node("plusAnimTxtHolder", canvas, {0, 0}, {0, 0}, {0, 0});
    plusHolder->AddComponent<WorldAnchor>();
    bm.plusAnimTxt = ui.Label("plusAnimTxt", plusHolder, kMiddle, {0, 0}, {200, 50}, "", 40, kHighlight, true);
    bm.plusAnimTxtAnim = Animate(bm.plusAnimTxt->gameObject(),
                                 Clip("plusRise", eng::AnimTrack::AnchoredPosition, {{0, {0, 0, 0}}, {0.8f, {0, 70, 0}}}));
    bm.plusAnimTxtAnim->clips[0].curves.push_back(
        eng::AnimCurve{eng::AnimTrack::Alpha, {{0, {1, 0, 0}}, {0.5f, {1, 0, 0}}, {0.8f, {0, 0, 0}}}});

    SceneObject* comboHolder = ui.Node("comboTxtHolder", canvas, {0, 0}, {0, 0}, {0, 0});
    comboHolder->AddComponent<WorldAnchor>();
    SceneObject* combo = ui.Node("comboTxt", comboHolder, kMiddle, {0, 0}, {208, 99});
    auto* comboBack = combo->AddComponent<eng::Image>();
    // A soft glow, not a box: the caption floats over the cubes it names.
    comboBack->sprite = "glow";
    comboBack->color = Color::Rgb255(12, 30, 70, 0.8f);
    bm.comboTxt = combo->AddComponent<eng::Text>();
    bm.comboTxt->fontSize = 28;
    bm.comboTxt->color = kHighlight;
    bm.comboTxt->bold = true;
    auto* comboAnim = Animate(*combo, Clip("comboPop", eng::AnimTrack::RectScale,
                                           {{0, {0.6f, 0.6f, 1}}, {0.15f, {1.1f, 1.1f, 1}}, {0.3f, {1, 1, 1}}}));
    comboAnim->clips[0].curves.push_back(
        eng::AnimCurve{eng::AnimTrack::Alpha, {{0, {1, 0, 0}}, {1.3f, {1, 0, 0}}, {1.7f, {0, 0, 0}}}});
    comboAnim->clips[0].length = 1.7f;
    comboAnim->playAutomatically = "comboPop";
    // Over a row at the bottom or the top it would cover the power-up or the header: it keeps
    // its row's height where there is room and moves in where there is not.
    auto* comboRt = combo->GetComponent<eng::RectTransform>();
    auto* holderRt = comboHolder->GetComponent<eng::RectTransform>();
    auto* canvasComp = canvas->GetComponent<eng::Canvas>();
    combo->AddComponent<LiveView>()->refresh = [&bm, comboRt, holderRt, canvasComp] {
        const float half = comboRt->sizeDelta.y * 0.5f;
        float low = half + 8;
        if (auto* p = bm.pwrButton ? bm.pwrButton->gameObject().GetComponent<eng::RectTransform>() : nullptr)
            if (p->anchorMin.y == 0) low = p->anchoredPosition.y + p->sizeDelta.y * 0.5f + half + 8;
        const float high = canvasComp->size.y - 124 - half - 8;
        const float y = holderRt->anchoredPosition.y;
        comboRt->anchoredPosition = {0, std::clamp(y, low, std::max(low, high)) - y};
    };
    combo->SetActive(false);
}

void BuildBlackHint(SceneUi& ui, SceneObject* canvas, BoardManager& bm) {
    // What a locked cube is, said once per save when the first one shows up.
    SceneObject* hintHolder = ui.Node("blackHintHolder", canvas, {0, 0}, {0, 0}, {0, 0});
    hintHolder->AddComponent<WorldAnchor>();
    SceneObject* blackHint = ui.Node("blackHintTxt", hintHolder, kMiddle, {0, 0}, {480, 40});
    auto* hintBack = blackHint->AddComponent<eng::Image>();
    hintBack->sprite = "panel";
    hintBack->color = Color::Rgb255(8, 20, 44, 0.8f);
    auto* hintTxt = blackHint->AddComponent<eng::Text>();
    hintTxt->text = "Locked cube: cut one next to it to free it";
    hintTxt->fontSize = 20;
    hintTxt->color = kWhite;
    hintTxt->bold = true;
    blackHint->SetActive(false);
    auto* hint = canvas->AddComponent<BlackHint>();
    hint->bm = &bm;
    hint->caption = blackHint;
    hint->anchor = hintHolder;
}

void BuildHud(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    BuildTopBar(ui, canvas, bm, sc);
    BuildPowerButton(ui, canvas, bm);
    BuildHands(ui, canvas, bm);
    BuildRowArrows(ui, canvas, bm);
    BuildTutorialCaption(ui, canvas, bm);
    BuildFloatingCaptions(ui, canvas, bm);
    sc.infoTxt = ui.Label("infoTxt", canvas, kBottom, {0, 15}, {420, 24}, "", 20, kWhite);
    BuildBlackHint(ui, canvas, bm);
}

// ---- the end screen ----

// The celebration of a completed stage: a glow behind the praise and stars that pop in one
// after another as the end screen comes up (it is switched on with the praise and plays when
// the screen shows).
void BuildCelebration(SceneUi& ui, SceneObject* end, ShapeChecker& sc) {
    SceneObject* parts = ui.Stretch("lvlCompParts", end);
    eng::Image* glow = ui.Picture("celebrationGlow", parts, kMiddle, {0, 295}, {560, 260}, "glow",
                                  Color::Rgb255(255, 216, 0, 0.45f));
    Animate(glow->gameObject(), Clip("glowIn", eng::AnimTrack::RectScale,
                                     {{0, {0.2f, 0.2f, 1}}, {0.35f, {1.1f, 1.1f, 1}}, {0.6f, {1, 1, 1}}}))
        ->playAutomatically = "glowIn";
    struct Star {
        Vec2 pos;
        float size;
        Color color;
    };
    const Star stars[] = {
        {{-215, 362}, 46, kHighlight}, {{205, 378}, 36, kWhite},     {{-168, 258}, 30, kWhite},
        {{188, 262}, 48, kHighlight},  {{-58, 414}, 26, kHighlight}, {{82, 420}, 32, kWhite},
        {{-236, 178}, 26, kHighlight}, {{238, 192}, 30, kHighlight},
    };
    float delay = 0.1f;
    for (const Star& st : stars) {
        eng::Image* img = ui.Picture("celebrationStar", parts, kMiddle, st.pos, {st.size, st.size}, "star", st.color);
        eng::AnimClip pop = Clip("starPop", eng::AnimTrack::RectScale,
                                 {{0, {0, 0, 1}}, {delay, {0, 0, 1}}, {delay + 0.15f, {1.35f, 1.35f, 1}},
                                  {delay + 0.3f, {1, 1, 1}}});
        Animate(img->gameObject(), std::move(pop))->playAutomatically = "starPop";
        delay += 0.06f;
    }
    parts->SetActive(false);
    sc.lvlCompParts = parts;
}

// Under the restart, once a game is over: the game just played, back from its replay, and
// where that replay is kept (where the host keeps one).
void BuildReplayControl(SceneUi& ui, SceneObject& rest, eng::Engine& engine) {
    ui.Control("ReplayLast", &rest, kMiddle, {0, -178}, {200, 56}, "panel", kWhite,
                                     [e = &engine] {
                                         if (e->playLastReplay) e->playLastReplay();
                                     },
                                     "REPLAY", 24);
    eng::Text* place = ui.Label("replayPlace", &rest, kMiddle, {0, -350}, {520, 24}, "", 14, kWhite, false);
    // Shown on every front end, so a game and its replay end on the same screen.
    place->gameObject().AddComponent<LiveView>()->refresh = [e = &engine, place] { place->text = e->replayPlace; };
}

void BuildEnd(SceneUi& ui, SceneObject* canvas, BoardManager& bm, ShapeChecker& sc) {
    sc.EndUI = ui.Panel("EndUI", canvas, kShade, false, 0);
    SceneObject* end = &sc.EndUI->gameObject();
    BuildCelebration(ui, end, sc);
    sc.EndTxt = ui.Label("EndTxt", end, kMiddle, {0, 295}, {520, 110}, "", 46, kWhite, true);
    // The board names this panel's picture ("return" after a loss, "PlayImg" after a completed
    // stage); the panel itself stays clear over its card, and the restart control shows the
    // matching icon: retry, or go on to the next stage.
    ui.Picture("endScoreCard", end, kMiddle, {0, 150}, {380, 170}, "panel", kWhite);
    eng::Image* panel = ui.Picture("endScorePanel", end, kMiddle, {0, 150}, {380, 170}, "return", Color(1, 1, 1, 0));
    bm.endScoreTxt = ui.Label("endScoreTxt", &panel->gameObject(), kMiddle, {0, -12}, {360, 112}, "", 38, kInk, true);
    bm.LvlsTxt = ui.Label("LvlsTxt", end, kMiddle, {0, 40}, {300, 40}, "", 28, kWhite, true);
    // The mode's name as the home screen and the leaderboards give it.
    eng::Text* modeTxt = ui.Label("endModeTxt", end, kMiddle, {0, 212}, {360, 26}, "", 20,
                                  Color::Rgb255(30, 50, 90, 0.6f), true);
    modeTxt->gameObject().AddComponent<LiveView>()->refresh = [&bm, modeTxt] {
        const char* mode = bm.levelMode ? kLevelsName : bm.tetMode ? kRisingName : bm.staticMode ? kStaticName : "";
        modeTxt->text = bm.eraseMode ? mode : std::string(kCutRefillName) + "  \xC2\xB7  " + mode;
    };

    SceneObject* revive = ui.Node("reviveButton", end, kMiddle, {0, -90}, {220, 220});
    eng::Button* request = ui.Control("ReviveRequest", revive, kMiddle, {0, 10}, {150, 150}, "disc", kGo,
                                      [&bm] { bm.ReviveRequest(); });
    ui.Picture("reviveIcon", &request->gameObject(), kMiddle, {0, 0}, {70, 70}, "play", kWhite);
    bm.reviveImg = ui.Picture("reviveImg", &request->gameObject(), kMiddle, {0, 0}, {176, 176}, "ring", kWhite);
    bm.reviveImg->fillMethod = eng::FillMethod::Radial360;
    bm.reviveCaption = &ui.Label("reviveCaption", revive, kMiddle, {0, -100}, {300, 40}, "REVIVE?", 28, kWhite, true)
                            ->gameObject();
    bm.reviveCaption->SetActive(false);
    ui.Control("ContinueEnd", revive, kMiddle, {0, -170}, {240, 64}, "panel", kWhite, [&bm] { bm.ContinueEnd(); },
               "NO THANKS", 24);
    bm.reviveButton = revive;

    SceneObject* rest = ui.Node("restButton", end, kMiddle, {0, -90}, {220, 220});
    eng::Button* again = ui.Control("LEndUI", rest, kMiddle, {0, 10}, {150, 150}, "disc", kGo, [&sc] { sc.LEndUI(); });
    eng::Image* restartIcon = ui.Picture("restartIcon", &again->gameObject(), kMiddle, {0, 0}, {80, 80}, "restart", kWhite);
    restartIcon->gameObject().AddComponent<LiveView>()->refresh = [panel, restartIcon] {
        restartIcon->sprite = panel->sprite == "PlayImg" ? "play" : "restart";
    };
    BuildReplayControl(ui, *rest, sc.engine());
    rest->SetActive(false);
    bm.restButton = rest;

    sc.homeTxt = &ui.Control("homeTxt", end, kMiddle, {0, -368}, {220, 64}, "panel", kWhite, [&sc] { sc.Starter(); },
                             "HOME", 26)
                      ->gameObject();
    // In the rising mode this control does not go home: the player stays in play, with a new
    // game after a loss and the next stage after a completed one.
    eng::Text* homeCaption = sc.homeTxt->GetComponentInChildren<eng::Text>(true);
    sc.homeTxt->AddComponent<LiveView>()->refresh = [&bm, homeCaption] {
        if (homeCaption) homeCaption->text = !bm.tetMode ? "HOME" : bm.gameOver ? "NEW GAME" : "NEXT STAGE";
    };
    sc.homeTxt->SetActive(false);
}

}  // namespace

void BuildStackriseScreens(eng::Scene& s, BoardManager& bm, ShapeChecker& sc, const std::vector<HomeEntry>& homeEntries) {
    SceneUi ui(s);
    SceneObject* canvasObj = s.CreateObject("Canvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    canvas->referenceResolution = {540, 960};
    // Never smaller than the reference: a wide window shows more at the sides, a narrow one
    // more above and below, and the screens made for 540 x 960 always fit.
    canvas->expand = true;

    BuildHud(ui, canvasObj, bm, sc);
    BuildEnd(ui, canvasObj, bm, sc);
    BuildStackriseHome(ui, canvasObj, bm, sc, homeEntries);


    // Faded in over everything before the number puzzle loads.
    bm.mathPanel = ui.Panel("mathPanel", canvasObj, kDeepBlue, false, 0);

    // Night mode as the player left it.
    if (s.engine().prefs && s.engine().prefs->GetInt(PrefKeys::NightMode) == 1 && !bm.nightMode) bm.nightModeSwitch();
}
