// Every screen of the ball course at the window shapes it is played in: no two shown texts or
// controls overlap, no text leaves its box, and nothing shown leaves the screen.
//
// Overlaps allowed on purpose, and only these:
// - an element and what lies inside it (a caption or gem in its own button, a panel's
//   children over it, the level numbers on their discs at the bar's ends);
// - anything under a panel's shade against what is drawn on the shade's card;
// - the tutorial hand, which points at where to hold.
// The counting targets' bars float over the course, not in the layout, and are not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/GameManager.h"
#include "game/common/PrefKeys.h"
#include "game/ballcourse/BallCourseKeys.h"
#include "platform/InputEvent.h"
#include "support/OverlapCheck.h"
#include "support/SceneHarness.h"

namespace {

using overlap::kSizes;
using overlap::Size;
using Prefs = std::vector<std::pair<std::string, int>>;

constexpr const char* kScene = "BallCourse";
// A long stage number and a full diamond purse.
const Prefs kFar = {{PrefKeys::LastLevel, 998}, {PrefKeys::DiaCount, 9999}, {PrefKeys::Restart, 2}};

const overlap::Exempt kCoursePointers{{ballcourse::kCourseCanvasName}};

ballcourse::GameManager& Gm(SceneHarness& h) { return *h.Comp<ballcourse::GameManager>("GameManager"); }

void Hold(SceneHarness& h, Size s) {
    h.engine.QueueEvent({plat::InputEvent::Type::PointerDown, 0, s.w / 2.0f, s.h * 0.7f});
    h.Step();
}

struct Screen {
    const char* name;
    Prefs stored;
    std::function<void(SceneHarness&, Size)> reach;
};

std::vector<Screen> Screens() {
    return {
        {"first launch, waiting for a touch", {}, [](SceneHarness& h, Size) { h.StepSeconds(1.0); }},
        {"far stage, waiting for a touch", kFar, [](SceneHarness& h, Size) { h.StepSeconds(1.0); }},
        {"playing", kFar, [](SceneHarness& h, Size s) { Hold(h, s); h.StepSeconds(0.5); }},
        {"counting targets ahead", {{PrefKeys::LastLevel, 5}}, [](SceneHarness& h, Size s) { Hold(h, s); h.StepSeconds(1.5); }},
        {"after a retry, counting in", {{PrefKeys::LastLevel, 998}, {PrefKeys::Restart, 1}},
         [](SceneHarness& h, Size) { h.StepSeconds(0.3); }},
        {"crashed", kFar, [](SceneHarness& h, Size s) { Hold(h, s); Gm(h).GameOverCheck(); h.StepSeconds(1.0); }},
        {"crashed, skip refused", {{PrefKeys::LastLevel, 998}, {PrefKeys::DiaCount, 3}},
         [](SceneHarness& h, Size s) {
             Hold(h, s);
             Gm(h).GameOverCheck();
             h.StepSeconds(1.0);
             Gm(h).SkipLvl();
             h.StepSeconds(0.3);
         }},
        {"stage clear", kFar, [](SceneHarness& h, Size s) { Hold(h, s); Gm(h).GameFinishCheck(); h.StepSeconds(2.0); }},
    };
}

// A scene built for a window of that size and brought to the screen.
std::unique_ptr<SceneHarness> Reach(const Screen& screen, Size size) {
    auto h = std::make_unique<SceneHarness>(kScene, 3, screen.stored);
    // The course lays itself out for the window it is built in.
    h->engine.QueueEvent({plat::InputEvent::Type::Resized, 0, 0, 0, size.w, size.h});
    h->Step();
    for (const auto& [key, value] : screen.stored) h->prefs.SetInt(key, value);
    if (!h->engine.LoadSceneNow(kScene)) return nullptr;
    h->Step();
    screen.reach(*h, size);
    return h;
}

}  // namespace

TEST(Overlap, NoScreenOfTheBallCourseOverlapsItselfAtAnySupportedSize) {
    for (const Screen& screen : Screens()) {
        for (Size size : kSizes) {
            auto h = Reach(screen, size);
            ASSERT_TRUE(h);
            const std::string where =
                std::string(screen.name) + " at " + std::to_string(size.w) + " x " + std::to_string(size.h);
            for (const std::string& f : overlap::Faults(*h->engine.activeScene(), size, kCoursePointers))
                ADD_FAILURE() << where << ": " << f;
            EXPECT_EQ(overlap::Shoot(h->engine, size, std::string("course_") + screen.name), "");
        }
    }
}

// On a 390 x 844 phone (CSS pixels) every control a thumb may need is at least 44 across and
// tall, with room between neighbours.
TEST(Overlap, EveryCourseControlTakesAThumbOnAPhone) {
    constexpr Size kPhone{390, 844};
    constexpr float kThumb = 44, kRoom = 8;
    for (const Screen& screen : Screens()) {
        auto h = Reach(screen, kPhone);
        ASSERT_TRUE(h);
        std::vector<std::pair<std::string, eng::Rect>> controls;
        for (const auto& o : h->engine.activeScene()->objects()) {
            const auto* b = o->GetComponent<eng::Button>();
            if (!b || !b->interactable || !o->activeInHierarchy()) continue;
            const eng::Rect r = o->GetComponent<eng::RectTransform>()->screenRect;
            EXPECT_GE(std::min(r.w, r.h), kThumb) << screen.name << ": " << o->name << " " << overlap::Str(r);
            for (const auto& [other, q] : controls) {
                const float gapX = std::max(q.x - (r.x + r.w), r.x - (q.x + q.w));
                const float gapY = std::max(q.y - (r.y + r.h), r.y - (q.y + q.h));
                EXPECT_GE(std::max(gapX, gapY), kRoom) << screen.name << ": " << o->name << " " << overlap::Str(r)
                                                       << " crowds " << other << " " << overlap::Str(q);
            }
            controls.emplace_back(o->name, r);
        }
    }
}
