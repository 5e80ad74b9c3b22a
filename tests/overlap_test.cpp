// Every screen of the block-shape puzzle at the window shapes it is played in: no two shown
// texts or controls overlap, no text leaves its box (or crowds the backing it sits on), and
// nothing shown leaves the screen. The offered shapes stay in slots of their own, clear of
// the header and of the board.
//
// Overlaps allowed on purpose, and only these:
// - an element and what lies inside it: a label or icon inside its own button, the children
//   of a card or panel over it (one is an ancestor of the other), and whatever is drawn wholly
//   on a card or backing drawn before it (a status line on its backing, a score on its card);
// - anything under an opaque full-screen backdrop (a screen that takes the touches) against
//   what is drawn over it, which hides it; under a see-through shade, what shows through
//   against a dialog's card and what sits on that card (the shade dims the screen behind a
//   question), but not against bare texts and controls laid on the shade itself;
// - pictures that point at the board rather than sit in the layout: the tutorial hands, the
//   power-up's row arrows, the celebration's glow and stars, a charge ring over its disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/StackriseServicesScreens.h"
#include "support/SceneHarness.h"
#include "support/Offscreen.h"
#include "support/OverlapCheck.h"
#include "support/StackriseFixtures.h"

namespace {

using Prefs = std::vector<std::pair<std::string, int>>;
// Long numbers everywhere a number shows.
const Prefs kReturning = {{PrefKeys::HighScoreSt, 99999}, {PrefKeys::Stage, 98}, {PrefKeys::HighScore, 99999},
                          {PrefKeys::HighScoreB, 99999}};

using overlap::Size;
using overlap::kSizes;
using overlap::Overlap;
using overlap::Str;

// Where the puzzle's pictures point at the board: the power-up's row arrows, the celebration.
const overlap::Exempt kPuzzlePointers{{"arrows", "lvlCompParts"}};

// The offered shapes on screen: each inside its own slot, clear of the header above, the
// board below and each other.
std::vector<std::string> OfferFaults(SceneHarness& h, Size screen) {
    std::vector<std::string> faults;
    eng::Camera* cam = eng::Camera::Main(*h.engine.activeScene());
    const eng::Vec2 px(float(screen.w), float(screen.h));
    auto* bar = h.Comp<eng::RectTransform>("TopBar");
    const float headerBottom = bar ? bar->screenRect.y : float(screen.h);
    // The board's top row, with the cubes' own size.
    const float boardTop = cam->WorldToScreenPoint({2.5f, 0.0f, 8.5f}, px).y;
    std::vector<std::pair<std::string, eng::Rect>> boxes;
    for (BlockParent* t : h.sc().CurrMinos) {
        if (!t->OnDisplay()) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (eng::Transform* c : t->childs) {
            const eng::Vec3 p = c->position();
            const float half = 0.5f * c->lossyScale().x;
            for (float dx : {-half, half})
                for (float dz : {-half, half}) {
                    const eng::Vec3 s = cam->WorldToScreenPoint(p + eng::Vec3(dx, 0, dz), px);
                    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
                }
        }
        const std::string name = t->gameObject().name;
        const eng::Rect box{x0, y0, x1 - x0, y1 - y0};
        if (y1 > headerBottom - 2) faults.push_back(name + " " + Str(box) + " touches the header at " + std::to_string(headerBottom));
        if (y0 < boardTop + 2) faults.push_back(name + " " + Str(box) + " reaches the board at " + std::to_string(boardTop));
        if (x0 < 0 || x1 > px.x) faults.push_back(name + " " + Str(box) + " leaves the screen");
        for (auto& [other, ob] : boxes)
            if (Overlap(box, ob) > 0 || std::abs(box.Center().x - ob.Center().x) < 5)
                faults.push_back(name + " " + Str(box) + " shares a slot with " + other + " " + Str(ob));
        boxes.emplace_back(name, box);
    }
    return faults;
}

void Resize(SceneHarness& h, Size s) {
    h.engine.QueueEvent({plat::InputEvent::Type::Resized, 0, 0, 0, s.w, s.h});
    h.Step();
}

void Lose(SceneHarness& h) {
    if (h.bm().staticMode) h.bm().NoFitEnd();
    else h.bm().TopEnd();
    h.StepSeconds(1.6);
}

void Caption(SceneHarness& h, int handed) {
    h.bm().handed = handed;
    h.bm().Tuto();
    h.StepSeconds(1.0);
}

// A floating caption where the game puts it.
void Float(SceneHarness& h, const char* text, eng::Vec3 at, eng::Vec2 box) {
    eng::Text* t = h.bm().comboTxt;
    eng::SceneObject& caption = t->gameObject();
    caption.SetActive(false);
    caption.parent()->transform.SetPosition(at);
    caption.GetComponent<eng::RectTransform>()->sizeDelta = box;
    t->text = text;
    caption.SetActive(true);
    h.StepSeconds(0.4);
}

// Home again, with a game of the mode waiting on its card.
void LeaveAGameToContinue(SceneHarness& h, const char* mode, int score) {
    StartGame(h, mode);
    if (score) h.bm().Score = score;
    h.bm().SaveGame();
    h.Back();
    h.StepSeconds(1.0);
}

StackriseServicesScreens& Services(SceneHarness& h) {
    return *h.Obj("ServicesCanvas")->GetComponent<StackriseServicesScreens>();
}

struct Screen {
    const char* name;
    Prefs stored;
    std::function<void(SceneHarness&)> reach;
    const char* scene = "Stackrise";
};

std::vector<Screen> Screens() {
    const auto show = [](const char* o) { return [o](SceneHarness& h) { h.StepSeconds(1.2); h.Obj(o)->SetActive(true); h.Step(); }; };
    return {
        {"first launch, first tutorial caption", {}, [](SceneHarness& h) { h.StepSeconds(1.5); }},
        {"tutorial, second caption", {}, [](SceneHarness& h) { h.StepSeconds(1.0); Caption(h, 2); }},
        {"tutorial, third caption", {}, [](SceneHarness& h) { h.StepSeconds(1.0); Caption(h, 3); }},
        {"tutorial, ready", {}, [](SceneHarness& h) { h.StepSeconds(1.0); Caption(h, 4); }},
        {"static tutorial, third caption", {{PrefKeys::Stage, 3}},
         [](SceneHarness& h) { StartGame(h, "StatcMode"); Caption(h, 3); }},
        {"mismatch hint with the power-up ready", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.bm().PwrTuto();
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             h.bm().tutoTxt->gameObject().SetActive(true);
             h.bm().tutoTxt->text = "Draw same shapes with same rotation";
             h.bm().nomTuto->SetActive(true);
             h.StepSeconds(0.5);
         }},
        {"home", kReturning, [](SceneHarness& h) { h.StepSeconds(4.0); }},
        {"home with the sign-in toast", kReturning,
         [](SceneHarness& h) {
             h.StepSeconds(1.2);
             h.sc().infoTxt->text = "Google Play Games not connected";
             h.Step(2);
         }},
        {"options", kReturning, show("OptionsPanel")},
        {"credits", kReturning, show("CreditsPanel")},
        {"erase question", kReturning, show("PrefsDeletePanel")},
        {"rate panel", kReturning, show("RateUI")},
        {"achievements", kReturning, [](SceneHarness& h) { h.StepSeconds(4.0); Services(h).ShowAchievements(); h.Step(); }},
        {"leaderboards", kReturning, [](SceneHarness& h) { h.StepSeconds(4.0); Services(h).ShowLeaderboards(); h.Step(); }},
        {"rating prompt", kReturning,
         [](SceneHarness& h) { h.StepSeconds(4.0); Services(h).ShowReviewPrompt([](int) {}); h.Step(); }},
        {"rising game", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.sc().ProgressSlider->SetMaxValue(290);
             h.sc().ProgressSlider->SetValue(285);
             h.bm().nxtLvlTxt->text = "285/290";
             h.bm().scoreTxt->text = "99999";
             h.StepSeconds(3.0);
         }},
        {"rising game with the sign-in toast", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             h.sc().infoTxt->text = "Google Play Games not connected";
             h.Step(2);
         }},
        {"rising game by night, power-up ready", kReturning,
         [](SceneHarness& h) {
             h.Step();
             h.bm().nightModeSwitch();
             StartGame(h, "EndlessMode");
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             h.StepSeconds(1.0);
         }},
        {"static game", kReturning, [](SceneHarness& h) { StartGame(h, "StatcMode"); h.StepSeconds(3.0); }},
        {"levels game", kReturning, [](SceneHarness& h) { StartGame(h, "LevelsMode"); h.StepSeconds(3.0); }},
        {"long shapes on offer", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             SetOffer(h, {27, 26, 31});
             h.StepSeconds(1.0);
         }},
        {"tall shapes on offer", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             SetOffer(h, {10, 29, 27});
             h.StepSeconds(1.0);
         }},
        {"power-up armed", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             h.Tap("pwrButton");
             h.StepSeconds(0.5);
         }},
        {"combo over the bottom row", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             for (int i = 0; i < 6; ++i) h.bm().RowPowerupAdd();
             Float(h, "Combo x7", {2.5f, 0, 0}, {208 + 15 * 7, 99 + 7});
         }},
        {"combo under the offer", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             Float(h, "Combo x2", {2.5f, 0, 8}, {238, 101});
         }},
        {"stage caption", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             Float(h, "Stage 12 Completed", {2.5f, 0, 4.5f}, {208, 99});
         }},
        {"end screen, rising loss with the revive offer", kReturning,
         [](SceneHarness& h) { StartGame(h, "EndlessMode"); Lose(h); }},
        {"end screen, static loss with the revive offer", kReturning,
         [](SceneHarness& h) { StartGame(h, "StatcMode"); Lose(h); }},
        {"end screen, revive declined", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             Lose(h);
             h.Tap("ContinueEnd");
             h.StepSeconds(1.0);
         }},
        {"end screen, stage completed", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "EndlessMode");
             eng::Slider& bar = *h.sc().ProgressSlider;
             bar.SetValue(bar.maxValue);
             h.bm().StageAdd();
             h.StepSeconds(2.0);
         }},
        {"home with games to continue", kReturning,
         [](SceneHarness& h) {
             LeaveAGameToContinue(h, "EndlessMode", 99999);
             LeaveAGameToContinue(h, "StatcMode", 0);
         }},
        {"new game question over a game to continue", kReturning,
         [](SceneHarness& h) {
             LeaveAGameToContinue(h, "EndlessMode", 99999);
             h.Tap("EndlessMode new");
             h.StepSeconds(0.5);
         }},
        {"locked cube named, low on the board", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             LayBoard(h, {"oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oobooo"});
             h.bm().blackCount = 1;
             h.StepSeconds(0.5);
         }},
        {"locked cube named, at the top", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "StatcMode");
             LayBoard(h, {"oooboo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo", "oooooo"});
             h.bm().blackCount = 1;
             h.StepSeconds(0.5);
         }},
        {"end screen, level completed", kReturning,
         [](SceneHarness& h) {
             StartGame(h, "LevelsMode");
             h.bm().reviveButton->SetActive(false);
             h.bm().restButton->SetActive(true);
             h.bm().LvlsTxt->text = "999";
             h.sc().LvlComp();
             h.StepSeconds(2.0);
         }},
        {"other board, home", kReturning, [](SceneHarness& h) { h.StepSeconds(2.0); }, "BlockCutErase"},
        {"other board, game", kReturning, [](SceneHarness& h) { StartGame(h, "StatcMode"); h.StepSeconds(2.0); },
         "BlockCutErase"},
    };
}

}  // namespace

TEST(Overlap, NoScreenOfThePuzzleOverlapsItselfAtAnySupportedSize) {
    for (const Screen& screen : Screens()) {
        for (Size size : kSizes) {
            SceneHarness h(screen.scene, 3, screen.stored);
            Resize(h, size);
            screen.reach(h);
            const std::string where = std::string(screen.name) + " at " + std::to_string(size.w) + " x " +
                                      std::to_string(size.h);
            ASSERT_TRUE(h.sc().aspRatio == float(size.w) / size.h) << where << ": not laid out for the size";
            for (const std::string& f : overlap::Faults(*h.engine.activeScene(), size, kPuzzlePointers)) ADD_FAILURE() << where << ": " << f;
            if (h.sc().gameplayStart)
                for (const std::string& f : OfferFaults(h, size)) ADD_FAILURE() << where << ": " << f;
            EXPECT_EQ(overlap::Shoot(h.engine, size, screen.name), "");
        }
    }
}
