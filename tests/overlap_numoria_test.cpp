// Every screen of the number puzzle, in both languages, at the window shapes it is played in:
// no two shown texts or controls overlap, no text leaves its box, nothing shown leaves the
// screen, and nothing the layout places lies over the board's cubes.
//
// Overlaps allowed on purpose, and only these:
// - an element and what lies inside it (a caption in its button, a label on its panel), and
//   the running sum that stands beside the target as the target's own child;
// - anything under an opaque full-screen panel (the home menu, the options) against what is
//   drawn over it, which hides it;
// - pictures that point at the board rather than sit in the layout: the tutorial hands and the
//   celebration's stars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/common/SceneOps.h"
#include "numoria_fixture.h"
#include "support/OverlapCheck.h"

using numtest::Numoria;

namespace {

using overlap::Size;
using Prefs = std::vector<std::pair<std::string, int>>;

const overlap::Exempt kPointers{{"lvlCompParts"}};

// The sizes every screen is checked at: the supported ones and the wide window players use.
std::vector<Size> Sizes() {
    std::vector<Size> s(std::begin(overlap::kSizes), std::end(overlap::kSizes));
    s.push_back({800, 1000});
    return s;
}

void Resize(Numoria& n, Size s) {
    n.h.engine.QueueEvent({plat::InputEvent::Type::Resized, 0, 0, 0, s.w, s.h});
    n.h.Step();
    n.h.StepSeconds(1.2);  // the aspect watch lays the screen out again
}

// The HUD pieces laid out around the board: none may reach over a cube.
const char* const kAroundTheBoard[] = {"tutoTxt", "Tuto", "numberGoalTxt", "numberCurrentTxt", "TargetCaption",
                                       "scoreTxt", "ScoreCaption", "highSTxt", "curLvlTxt", "ProgressBed",
                                       "TimerPanel", "bButton"};

std::vector<std::string> BoardFaults(Numoria& n, Size screen) {
    std::vector<std::string> faults;
    if (sceneops::Visible(n.sc->homeUI) || sceneops::Visible(n.sc->EndUI)) return faults;
    eng::Camera* cam = eng::Camera::Main(*n.h.engine.activeScene());
    const eng::Vec2 px(float(screen.w), float(screen.h));
    // The cubes' own extent: half a unit around each slot's middle.
    const eng::Vec3 a = cam->WorldToScreenPoint({-0.5f, 0.0f, -0.5f}, px);
    const eng::Vec3 b = cam->WorldToScreenPoint({n.bm->width - 0.5f, 0.0f, BoardManagerB::kRows - 0.5f}, px);
    const eng::Rect board{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    for (const char* name : kAroundTheBoard) {
        eng::SceneObject* o = n.h.Obj(name);
        if (!o || !o->activeInHierarchy()) continue;
        if (auto* t = o->GetComponent<eng::Text>(); t && t->text.find_first_not_of(' ') == std::string::npos) continue;
        const eng::Rect r = o->GetComponent<eng::RectTransform>()->screenRect;
        if (overlap::Overlap(r, board) > 0)
            faults.push_back(std::string(name) + " " + overlap::Str(r) + " lies over the board " + overlap::Str(board));
    }
    return faults;
}

struct Screen {
    const char* name;
    Prefs stored;  // the language is added for each run
    std::function<void(Numoria&)> reach;
};

// Long numbers wherever a number shows.
const Prefs kReturning = {{"HighScoreB", 99999}, {"HighScoreT", 99999}, {"LvlNum", 998}};

void LoseAt(Numoria& n) {
    n.SetBoard({"1....", "1....", "1....", "1....", "1....", "1....", "1....", "1....", "15555"});
    n.SetGoal(5);
    n.h.Trace({BoardManagerB::SlotName(1, 0)});
    n.RunChain();
    n.h.StepSeconds(2.0);
}

// A selection under way against a two-digit target: the padded target and the sum beside it.
void Selecting(Numoria& n) {
    n.SetBoard({"55555", "55555", "55555"});
    n.SetGoal(45);
    n.h.Down(BoardManagerB::SlotName(0, 0));
    n.h.Move(BoardManagerB::SlotName(1, 0));
    n.h.Move(BoardManagerB::SlotName(2, 0));
    n.h.Move(BoardManagerB::SlotName(3, 0));
    n.h.Step(2);
}

std::vector<Screen> Screens() {
    const auto into = [](const char* control) {
        return [control](Numoria& n) {
            n.Load(false);
            n.StartFromHome(control);
            n.h.StepSeconds(1.0);
        };
    };
    const auto show = [](const char* o) {
        return [o](Numoria& n) {
            n.Load(false);
            n.h.Obj(o)->SetActive(true);
            n.h.Step();
        };
    };
    return {
        {"first launch, first tutorial caption", {}, [](Numoria& n) { n.h.StepSeconds(1.5); }},
        {"tutorial, second caption", {}, [](Numoria& n) { n.h.Tap("Tuto"); n.h.StepSeconds(0.5); }},
        {"tutorial, third caption", {},
         [](Numoria& n) {
             n.h.Tap("Tuto");
             n.h.Tap("Tuto");
             n.h.StepSeconds(0.5);
         }},
        {"home", kReturning, [](Numoria& n) { n.Load(false); n.h.StepSeconds(1.0); }},
        {"home with a game to continue", kReturning,
         [](Numoria& n) {
             n.bm->Score = 99999;
             n.bm->SaveGame();
             n.Load(false);
             n.h.StepSeconds(1.0);
         }},
        {"new game question", kReturning,
         [](Numoria& n) {
             n.Load(false);
             n.h.Tap("PlayTime");
             n.h.Step();
         }},
        {"options", kReturning, show("OptionsPanel")},
        {"credits", kReturning, show("CreditsPanel")},
        {"rating prompt", kReturning, show("RateUI")},
        {"classic game", kReturning,
         [into](Numoria& n) {
             into("PlayClassic")(n);
             n.bm->scoreTxt->text = "99999 +12";
         }},
        {"classic game, selecting for a two-digit target", kReturning,
         [into](Numoria& n) {
             into("PlayClassic")(n);
             Selecting(n);
         }},
        {"time game, selecting", kReturning,
         [into](Numoria& n) {
             into("PlayTime")(n);
             Selecting(n);
         }},
        {"levels game, selecting", kReturning,
         [into](Numoria& n) {
             into("PlayLevels")(n);
             Selecting(n);
         }},
        {"end screen, loss with the revive offer", kReturning, [](Numoria& n) { LoseAt(n); }},
        {"end screen, level completed", kReturning,
         [into](Numoria& n) {
             into("PlayLevels")(n);
             n.sc->LvlComp();
             n.h.StepSeconds(2.0);
         }},
    };
}

}  // namespace

TEST(OverlapNumoria, NoScreenOverlapsItselfOrTheBoardAtAnySupportedSizeInEitherLanguage) {
    for (const Screen& screen : Screens()) {
        for (const int lang : {2, 1}) {
            for (Size size : Sizes()) {
                Prefs stored = screen.stored;
                if (!stored.empty()) stored.push_back({"LangState", lang});
                Numoria n(stored, lang == 1 ? "tr" : "en", 3);
                Resize(n, size);
                screen.reach(n);
                Resize(n, size);
                const std::string where = std::string(screen.name) + (lang == 1 ? " (Turkish)" : " (English)") + " at " +
                                          std::to_string(size.w) + " x " + std::to_string(size.h);
                for (const std::string& f : overlap::Faults(*n.h.engine.activeScene(), size, kPointers))
                    ADD_FAILURE() << where << ": " << f;
                for (const std::string& f : BoardFaults(n, size)) ADD_FAILURE() << where << ": " << f;
                EXPECT_EQ(overlap::Shoot(n.h.engine, size, std::string("numoria ") + screen.name + (lang == 1 ? " tr" : " en")), "");
            }
        }
    }
}
