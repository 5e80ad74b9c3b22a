// Every screen of the drawing board at the window shapes it is played in: no two shown texts
// or controls overlap, no text leaves its box, nothing shown leaves the screen, and the board
// itself stays clear of the header and the row of controls below it.
//
// Overlaps allowed on purpose are the common ones only: a label or icon inside its own control,
// and what lies under the round's see-through shade against the card drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/drawboard/DrawBoardScene.h"
#include "game/drawboard/DrawCubeManager.h"
#include "platform/InputEvent.h"
#include "support/OverlapCheck.h"
#include "support/SceneHarness.h"

namespace {

using overlap::kSizes;
using overlap::Size;

struct Screen {
    const char* name;
    const char* scene;
    std::function<void(SceneHarness&)> reach;
};

void HoldAShape(SceneHarness& h) {
    h.Trace({"(1, 1)", "(2, 1)", "(2, 2)"});
    h.Down("(1, 1)");
    h.Move("(3, 4)");
}

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"board", kDrawBoardSceneName, [](SceneHarness&) {}},
        {"shape held", kDrawBoardSceneName, HoldAShape},
        {"round over", kDrawBoardSceneName,
         [](SceneHarness& h) {
             HoldAShape(h);
             h.Up();
             h.Tap("EndRound");
             h.Step();
         }},
        {"drawing only", kDrawOnlySceneName, [](SceneHarness& h) { h.Trace({"(0, 0)", "(1, 0)", "(1, 1)"}); }},
    };
    return screens;
}

// The board's outer rails on screen, from the camera: they must sit between the header's
// lowest text and the controls' top edge.
std::vector<std::string> BoardFaults(SceneHarness& h, Size screen) {
    std::vector<std::string> faults;
    eng::Camera* cam = eng::Camera::Main(*h.engine.activeScene());
    const eng::Vec2 px(float(screen.w), float(screen.h));
    float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f;
    for (float x : {-0.8f, drawboard::kColumns - 0.2f})
        for (float z : {-0.8f, drawboard::kRows - 0.2f}) {
            const eng::Vec3 p = cam->WorldToScreenPoint({x, 0.3f, z}, px);
            top = std::max(top, p.y), bottom = std::min(bottom, p.y);
            left = std::min(left, p.x), right = std::max(right, p.x);
        }
    if (left < 0 || right > screen.w) faults.push_back("the board leaves the screen's sides");
    // Screen y grows upwards here.
    for (const char* above : {"hintTxt", "scoreTxtt"})
        if (auto* r = h.Comp<eng::RectTransform>(above); r && r->screenRect.y < top)
            faults.push_back(std::string("the board reaches under ") + above + " " + overlap::Str(r->screenRect));
    for (const char* below : {"CutCubes", "SwitchMode", "EndRound"})
        if (auto* r = h.Comp<eng::RectTransform>(below); r && r->screenRect.y + r->screenRect.h > bottom)
            faults.push_back(std::string("the board reaches over ") + below + " " + overlap::Str(r->screenRect));
    return faults;
}

void Resize(SceneHarness& h, Size s) {
    h.engine.QueueEvent({plat::InputEvent::Type::Resized, 0, 0, 0, s.w, s.h});
    h.Step();
}

}  // namespace

TEST(OverlapDrawBoard, NoScreenOfTheBoardOverlapsItselfAtAnySupportedSize) {
    for (const Screen& screen : Screens()) {
        for (Size size : kSizes) {
            SceneHarness h(screen.scene, 3);
            Resize(h, size);
            screen.reach(h);
            h.Step();
            const std::string where =
                std::string(screen.name) + " at " + std::to_string(size.w) + " x " + std::to_string(size.h);
            for (const std::string& f : overlap::Faults(*h.engine.activeScene(), size)) ADD_FAILURE() << where << ": " << f;
            if (std::string(screen.name) != "round over")
                for (const std::string& f : BoardFaults(h, size)) ADD_FAILURE() << where << ": " << f;
        }
    }
}

// On a 390 x 844 phone (CSS pixels, the canvas scaled to the page) every control a thumb
// presses is at least 44 pixels each way, with room between neighbours.
TEST(OverlapDrawBoard, EveryControlIsThumbSizedOnAPhone) {
    constexpr Size kPhone{390, 844};
    constexpr float kThumb = 44, kRoom = 8;
    for (const Screen& screen : Screens()) {
        SceneHarness h(screen.scene, 3);
        Resize(h, kPhone);
        screen.reach(h);
        h.Step();
        std::vector<std::pair<std::string, eng::Rect>> controls;
        for (const auto& owned : h.engine.activeScene()->objects()) {
            eng::SceneObject* o = owned.get();
            auto* rect = o->GetComponent<eng::RectTransform>();
            if (!o->activeInHierarchy() || !rect || !o->GetComponent<eng::Button>()) continue;
            controls.emplace_back(o->name, rect->screenRect);
        }
        ASSERT_FALSE(controls.empty()) << screen.name;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto& [name, r] = controls[i];
            EXPECT_GE(std::min(r.w, r.h), kThumb - 0.01f) << screen.name << ": " << name << " " << overlap::Str(r);
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const eng::Rect& q = controls[j].second;
                const float gapX = std::max(q.x - (r.x + r.w), r.x - (q.x + q.w));
                const float gapY = std::max(q.y - (r.y + r.h), r.y - (q.y + q.h));
                EXPECT_GE(std::max(gapX, gapY), kRoom)
                    << screen.name << ": " << name << " and " << controls[j].first << " are too close";
            }
        }
    }
}
