// The number puzzle's screens: the HUD over the board (score, best, target and sum, level bar,
// timer ring, tutorial), the end panel, the home menu with its options, credits and rating
// prompt, and the opening panel. Controls are named after the operation they call.
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/common/Builders.h"
#include "game/common/LiveView.h"
#include "game/common/SceneUi.h"
#include "game/common/WorldAnchor.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/NumoriaScene.h"
#include "game/numoria/NumoriaTexts.h"
#include "game/numoria/ShapeCheckerB.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using namespace palette;
namespace T = NumoriaTexts;

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Color kButton = Color::Rgb255(255, 255, 255, 0.95f);
constexpr Color kNight = Color::Rgb255(20, 36, 72, 0.92f);
constexpr Color kNightOpaque = Color::Rgb255(20, 36, 72);

// One translatable label: made in English, listed with both languages.
eng::Text* Translated(SceneUi& ui, ShapeCheckerB& sc, T::Index i, SceneObject* parent, Vec2 anchor, Vec2 pos,
                      Vec2 size, float fontSize, Color color, bool bold = true) {
    // The enum value is the row of kTable, so the two lists must keep the same order; a row moved
    // in one alone would give labels the wrong words without any compile error.
    const T::Entry& e = T::kTable[static_cast<std::size_t>(i)];
    eng::Text* t = ui.Label(e.name, parent, anchor, pos, size, e.english, fontSize, color, bold);
    // Writes into an existing element, so txts must already hold kCount entries;
    // BuildNumoriaScreens sizes it before any builder runs. CheckLang later finds the label at
    // this same index to change its language.
    sc.txts[static_cast<std::size_t>(i)] = t;
    return t;
}

// A control whose caption is a translatable label.
eng::Button* TranslatedControl(SceneUi& ui, ShapeCheckerB& sc, const std::string& name, T::Index i,
                               SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick,
                               float fontSize = 26) {
    // The control itself is made without a caption. The words are a child label of the same size,
    // so they hide and move with the button while CheckLang can still reach them through txts.
    eng::Button* b = ui.Control(name, parent, anchor, pos, size, "panel", kButton, std::move(onClick));
    Translated(ui, sc, i, &b->gameObject(), kMiddle, {0, 0}, size, fontSize, kInk);
    return b;
}

void BuildHud(SceneUi& ui, SceneObject* canvas, BoardManagerB& bm, ShapeCheckerB& sc) {
    // Room for two lines under the caption: a new best is announced here in words.
    Translated(ui, sc, T::kScoreCaption, canvas, {0, 1}, {80, -18}, {140, 26}, 18, kWhite, false);
    // A column of its own left of the target: up to three lines when a new best is announced.
    bm.scoreTxt = ui.Label("scoreTxt", canvas, {0, 1}, {80, -88}, {150, 110}, "0", 30, kWhite, true);
    auto* pulse = bm.scoreTxt->gameObject().AddComponent<eng::Animation>();
    pulse->clips.push_back(builders::ScaleClip("scorePulse", {{0, 1}, {0.1f, 1.2f}, {0.25f, 1}}, eng::AnimTrack::RectScale));
    bm.scoreTxtAnim = pulse;
    bm.highSTxt = ui.Label("highSTxt", canvas, {1, 1}, {-94, -30}, {180, 34}, "", 24, kWhite);

    bm.curLvlTxt = ui.Label("curLvlTxt", canvas, kTop, {0, -23}, {220, 32}, "", 24, kWhite, true);
    bm.curLvlTxt->gameObject().SetActive(false);
    // The bar lies in a bed of its own, made before it so that it is drawn beneath.
    // Wide enough to hold the star at the bar's end.
    eng::Image* bed = ui.Picture("ProgressBed", canvas, kTop, {0, -58}, {230, 30}, "num_bar", kNight);
    SceneObject* sliderObj = ui.Node("ProgressSlider", canvas, kTop, {0, -58}, {160, 14});
    sc.ProgressSlider = sliderObj->AddComponent<eng::Slider>();
    sc.ProgressSlider->fillColor = kHighlight;
    sc.ProgressSlider->backgroundColor = Color(1, 1, 1, 0.12f);
    sc.ProgressSlider->SetMaxValue(8);
    sc.SliImg = ui.Picture("SliImg", sliderObj, {1.0f, 0.5f}, {16, 0}, {30, 30}, "star", kDeepBlue);
    sliderObj->SetActive(false);
    sc.ProgressBed = &bed->gameObject();
    sc.ProgressBed->SetActive(false);

    // The timer ring of the time game sits on its own panel, which the layout moves.
    SceneObject* timer = ui.Node("TimerPanel", canvas, {1, 1}, {-45, -100}, {80, 80});
    ui.Picture("timeTrack", timer, kMiddle, {0, 0}, {80, 80}, "num_timer", Color(1, 1, 1, 0.18f));
    bm.timeImg = ui.Picture("timeImg", timer, kMiddle, {0, 0}, {80, 80}, "num_timer", kHighlight);
    bm.timeImg->fillMethod = eng::FillMethod::Radial360;
    timer->SetActive(false);

    // Wide enough for a two-digit target moved aside on one line: it must not break in two.
    bm.numberGoalTxt = ui.Label("numberGoalTxt", canvas, kTop, {0, -120}, {220, 66}, "", 56, kWhite, true);
    Translated(ui, sc, T::kTarget, &bm.numberGoalTxt->gameObject(), {1, 0.5f}, {36, 0}, {70, 26}, 18, kWhite, false);
    // The running sum and its sign stand just left of the target, which moves aside for them
    // while a selection is made: "7 >" beside "5" reads as the comparison it is.
    bm.numberCurrentTxt = ui.Label("numberCurrentTxt", &bm.numberGoalTxt->gameObject(), kMiddle, {-57, -3},
                                   {106, 56}, "", 40, kWhite, true);
    bm.numberCurrentTxt->align = eng::TextAlign::Right;

    // The tutorial: a caption, the button that steps it, and three hands over the board.
    bm.tutoTxt = ui.Label("tutoTxt", canvas, kBottom, {0, 141}, {460, 50}, "", 20, kWhite, true);
    bm.tutoTxt->gameObject().SetActive(false);
    // Big enough for a thumb on a small phone.
    bm.tutoButton = &TranslatedControl(ui, sc, "Tuto", T::kTutoNext, canvas, {1, 0}, {-80, 60}, {130, 64},
                                       [&bm] { bm.Tuto(); }, 22)->gameObject();
    bm.tutoButton->SetActive(false);
    auto hand = [&](const std::string& name, Vec3 world) {
        SceneObject* o = &ui.Picture(name, canvas, {0, 0}, {0, 0}, {90, 90}, "hand", kWhite)->gameObject();
        o->transform.localPosition = world;
        o->AddComponent<WorldAnchor>();
        o->SetActive(false);
        return o;
    };
    bm.hand = hand("hand", {1.2f, 1.5f, -0.4f});
    bm.handTwo = hand("handTwo", {3.2f, 1.5f, -0.4f});
    bm.handThree = hand("handThree", {2.2f, 1.5f, 7.6f});
}

// The corner button, back to the block puzzle: made after the end panel, so that it stays
// bright and answers on the game-over screen too.
void BuildCornerButton(SceneUi& ui, SceneObject* canvas, ShapeCheckerB& sc) {
    sc.bButton = &ui.Control("bButton", canvas, {0, 0}, {70, 80}, {72, 72}, "home", kWhite, [&sc] {
        sc.ReloadZorvu();
    })->gameObject();
}

// Under the restart, once a game is over: the game just played, back from its replay, and
// where that replay is kept (where the host keeps one).
void BuildReplayControl(SceneUi& ui, ShapeCheckerB& sc, SceneObject& rest) {
    eng::Engine* engine = &sc.engine();
    TranslatedControl(ui, sc, "ReplayLast", T::kReplay, &rest, kMiddle, {0, -100}, {260, 70},
                                            [engine] {
                                                if (engine->playLastReplay) engine->playLastReplay();
                                            });
    eng::Text* place = ui.Label("replayPlace", &rest, kMiddle, {0, -158}, {480, 30}, "", 14, kWhite, false);
    // Shown on every front end, so a game and its replay end on the same screen.
    place->gameObject().AddComponent<LiveView>()->refresh = [engine, place] { place->text = engine->replayPlace; };
}

void BuildEnd(eng::Scene& s, SceneUi& ui, SceneObject* canvas, BoardManagerB& bm, ShapeCheckerB& sc) {
    sc.EndUI = ui.Panel("EndUI", canvas, kShade, false, 0);
    // What the panel says stands on a card of its own over the dimmed game.
    SceneObject* end = &ui.Picture("EndCard", &sc.EndUI->gameObject(), kMiddle, {0, -25}, {500, 590}, "panel", kNight)
                            ->gameObject();
    sc.EndImg = ui.Picture("EndImg", end, kMiddle, {0, 170}, {170, 170}, sc.sprites[0], kWhite);
    sc.EndTxt = ui.Label("EndTxt", end, kMiddle, {0, 20}, {480, 130}, "", 52, kWhite, true);
    bm.restButton = &TranslatedControl(ui, sc, "EndButton", T::kPlayAgain, end, kMiddle, {0, -130}, {260, 70},
                                       [&sc] { sc.EndButton(); })->gameObject();
    bm.restButton->SetActive(false);
    BuildReplayControl(ui, sc, *bm.restButton);
    eng::Button* revive = TranslatedControl(ui, sc, "ReviveRequest", T::kRevive, end, kMiddle, {0, -230}, {260, 70},
                                            [&bm] { bm.ReviveRequest(); });
    bm.reviveButton = &revive->gameObject();
    bm.reviveImg = ui.Picture("reviveImg", bm.reviveButton, {1, 0.5f}, {40, 0}, {64, 64}, "num_revive", kHighlight);
    bm.reviveImg->fillMethod = eng::FillMethod::Radial360;

    // The celebration of a completed level: a burst of stars over the panel.
    SceneObject* parts = s.CreateObject("lvlCompParts", end);
    parts->transform.localPosition = Vec3(2, 2, 6);
    auto* fx = parts->AddComponent<eng::ParticleEffect>();
    fx->count = 40;
    fx->duration = 1.2f;
    fx->lifetime = 1.0f;
    fx->speed = 4.0f;
    fx->size = 0.3f;
    fx->startColor = kHighlight;
    fx->endColor = Color(1, 1, 1, 0);
    parts->SetActive(false);
    sc.lvlCompParts = parts;
}

void BuildOptions(SceneUi& ui, SceneObject* home, ShapeCheckerB& sc) {
    // Opaque: the menu under it would show through between its controls.
    eng::FadePanel* options = ui.Panel("OptionsPanel", home, kNightOpaque, false, 1);
    sc.OptionsPanel = &options->gameObject();
    SceneObject* o = sc.OptionsPanel;
    Translated(ui, sc, T::kOptionsTitle, o, kTop, {0, -120}, {400, 60}, 40, kWhite);
    eng::Button* sound = TranslatedControl(ui, sc, "SfxOnf", T::kSound, o, kMiddle, {0, 230}, {300, 64},
                                           [&sc] { sc.SfxOnf(); });
    sc.sfxImage = ui.Picture("sfxImage", &sound->gameObject(), {0, 0.5f}, {36, 0}, {48, 48}, "sound_on", kWhite);
    // The caption keeps to the right of the picture.
    if (auto* rt = sc.txts[T::kSound]->gameObject().GetComponent<eng::RectTransform>()) {
        rt->anchoredPosition = {34, 0};
        rt->sizeDelta = {220, 64};
    }
    TranslatedControl(ui, sc, "Lang", T::kLanguage, o, kMiddle, {0, 150}, {300, 64}, [&sc] { sc.Lang(); });
    TranslatedControl(ui, sc, "Rate", T::kRateUs, o, kMiddle, {0, 70}, {300, 64}, [&sc] {
        sc.Rate();
        sc.Rated();
    });
    TranslatedControl(ui, sc, "More", T::kMoreGames, o, kMiddle, {0, -10}, {300, 64}, [&sc] { sc.More(); });
    TranslatedControl(ui, sc, "Credits", T::kCredits, o, kMiddle, {0, -90}, {300, 64}, [&sc] { sc.Credits(); });
    ui.Control("Fb", o, kMiddle, {-110, -180}, {80, 64}, "panel", kButton, [&sc] { sc.Fb(); }, "f", 30);
    ui.Control("Tw", o, kMiddle, {0, -180}, {80, 64}, "panel", kButton, [&sc] { sc.Tw(); }, "t", 30);
    sc.ZorvuAchB = &ui.Control("Zorvu", o, kMiddle, {110, -180}, {80, 64}, "panel", kButton, [&sc] { sc.Zorvu(); },
                               "S", 30)->gameObject();
    TranslatedControl(ui, sc, "CloseOptions", T::kBack, o, kBottom, {0, 110}, {220, 64}, [&sc] { sc.CloseOptions(); });

    eng::FadePanel* credits = ui.Panel("CreditsPanel", o, kNightOpaque, false, 1);
    sc.CreditsPanel = &credits->gameObject();
    Translated(ui, sc, T::kCreditsBody, sc.CreditsPanel, kMiddle, {0, 80}, {460, 300}, 30, kWhite, false);
    ui.Control("CloseCredits", sc.CreditsPanel, kBottom, {0, 110}, {220, 64}, "panel", kButton,
               [&sc] { sc.CloseCredits(); }, "X", 28);
}

void BuildHome(SceneUi& ui, SceneObject* canvas, BoardManagerB& bm, ShapeCheckerB& sc) {
    sc.homeUI = ui.Panel("homeUI", canvas, kDeepBlue, false, 1);
    SceneObject* h = &sc.homeUI->gameObject();
    ui.Label("Title", h, kTop, {0, -130}, {500, 90}, "NUMORIA", 72, kHighlight, true);
    ui.Label("TitleSum", h, kTop, {0, -200}, {500, 40}, "1 + 2 + 4 = 7", 30, kWhite, false);

    const float rowY[4] = {140, 50, -40, -130};
    // Above the modes while a game is kept: a tap goes on with it, a mode starts a new one.
    eng::Button* cont = ui.Control("PlayContinue", h, kMiddle, {0, 226}, {390, 62}, "panel", kHighlight,
                                   [&sc] { sc.PlayContinue(); });
    sc.continueButton = &cont->gameObject();
    sc.continueTxt = ui.Label("continueTxt", sc.continueButton, kMiddle, {0, 0}, {390, 62}, "CONTINUE", 30, kInk, true);
    sc.continueButton->SetActive(false);
    TranslatedControl(ui, sc, "PlayClassic", T::kClassic, h, kMiddle, {-70, rowY[0]}, {250, 70}, [&sc] { sc.PlayClassic(); }, 30);
    TranslatedControl(ui, sc, "PlayEndless", T::kEndless, h, kMiddle, {-70, rowY[1]}, {250, 70}, [&sc] { sc.PlayEndless(); }, 30);
    TranslatedControl(ui, sc, "PlayTime", T::kTime, h, kMiddle, {-70, rowY[2]}, {250, 70}, [&sc] { sc.PlayTime(); }, 30);
    TranslatedControl(ui, sc, "PlayLevels", T::kLevels, h, kMiddle, {-70, rowY[3]}, {250, 70}, [&sc] { sc.PlayLevels(); }, 30);
    // Beside the controls: the classic best, the time best and the next level.
    Translated(ui, sc, T::kClassicBest, h, kMiddle, {130, rowY[0] + 20}, {140, 26}, 18, kWhite, false);
    bm.highSClassicTxt = ui.Label("highSClassicTxt", h, kMiddle, {130, rowY[0] - 14}, {140, 36}, "0", 30, kWhite, true);
    Translated(ui, sc, T::kTimeBest, h, kMiddle, {130, rowY[2] + 20}, {140, 26}, 18, kWhite, false);
    bm.highStTxt = ui.Label("highStTxt", h, kMiddle, {130, rowY[2] - 14}, {140, 36}, "0", 30, kWhite, true);
    Translated(ui, sc, T::kNextLevel, h, kMiddle, {130, rowY[3] + 20}, {140, 26}, 18, kWhite, false);
    bm.LvlsTxt = ui.Label("LvlsTxt", h, kMiddle, {130, rowY[3] - 14}, {140, 36}, "1", 30, kWhite, true);

    ui.Control("Options", h, kBottom, {-90, 110}, {90, 90}, "settings", kWhite, [&sc] { sc.Options(); });
    eng::Button* back = ui.Control("ReloadZorvu", h, kBottom, {90, 110}, {90, 90}, "home", kWhite,
                                   [&sc] { sc.ReloadZorvu(); });
    Translated(ui, sc, T::kBlockPuzzle, &back->gameObject(), kBottom, {0, -24}, {200, 28}, 20, kWhite, false);
    BuildOptions(ui, h, sc);
    // A mode tapped while a game is kept asks first: its start would throw that game away.
    eng::FadePanel* ask = ui.Panel("NewGameAsk", h, kShade, false, 1);
    sc.NewGameAsk = &ask->gameObject();
    SceneObject* askCard = &ui.Picture("NewGameCard", sc.NewGameAsk, kMiddle, {0, 0}, {480, 380}, "panel", kNightOpaque)
                                ->gameObject();
    Translated(ui, sc, T::kNewGameAsk, askCard, kMiddle, {0, 90}, {440, 130}, 28, kWhite);
    TranslatedControl(ui, sc, "ConfirmNewGame", T::kNewGameYes, askCard, kMiddle, {0, -40}, {260, 70},
                      [&sc] { sc.ConfirmNewGame(); });
    TranslatedControl(ui, sc, "CancelNewGame", T::kNewGameNo, askCard, kMiddle, {0, -130}, {260, 70},
                      [&sc] { sc.CancelNewGame(); });
}

void BuildRatePrompt(SceneUi& ui, SceneObject* canvas, ShapeCheckerB& sc) {
    eng::FadePanel* rate = ui.Panel("RateUI", canvas, kShade, false, 1);
    sc.RateUI = &rate->gameObject();
    SceneObject* card = &ui.Picture("RateCard", sc.RateUI, kMiddle, {0, 0}, {500, 400}, "panel", kNightOpaque)->gameObject();
    Translated(ui, sc, T::kRatePrompt, card, kMiddle, {0, 90}, {460, 120}, 36, kWhite);
    TranslatedControl(ui, sc, "Rated", T::kRateYes, card, kMiddle, {0, -30}, {260, 70}, [&sc] {
        sc.Rate();
        sc.Rated();
        sc.CloseRate();
    });
    TranslatedControl(ui, sc, "CloseRate", T::kRateLater, card, kMiddle, {0, -120}, {260, 70},
                      [&sc] { sc.CloseRate(); });
}

}  // namespace

void BuildNumoriaScreens(eng::Scene& s, BoardManagerB& bm, ShapeCheckerB& sc) {
    SceneUi ui(s);
    SceneObject* canvasObj = s.CreateObject("Canvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    canvas->referenceResolution = {540, 960};
    canvas->expand = true;

    sc.txts.assign(T::kCount, nullptr);
    for (const T::Entry& e : T::kTable) {
        sc.strgsEng.emplace_back(e.english);
        sc.strgsTr.emplace_back(e.turkish);
    }
    BuildHud(ui, canvasObj, bm, sc);
    BuildEnd(s, ui, canvasObj, bm, sc);
    BuildCornerButton(ui, canvasObj, sc);
    BuildHome(ui, canvasObj, bm, sc);
    BuildRatePrompt(ui, canvasObj, sc);

    // Covers the board as the scene starts and fades out over the running game; the board
    // takes touches while it fades.
    sc.mathPanelB = ui.Panel("mathPanelB", canvasObj, kDeepBlue, true, 1);
    sc.mathPanelB->blocksRaycasts = false;
}
