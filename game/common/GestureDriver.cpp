/*
 * Turns a planned list of touch steps into pointer events spread over frames. Plan empties the
 * list, Add and AddOn fill it, Start sends what is due at once, and Advance sends the rest. wait_
 * counts both the gaps between steps and the rest after a gesture, so Advance belongs to busy
 * frames and Resting to idle ones.
 */
#include "game/common/GestureDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/PointerDispatch.h"
#include "engine/input/ScreenPoint.h"
#include "engine/ui/UiSystem.h"
#include "game/common/SceneOps.h"

namespace gesture {
namespace {

// A control is not tapped again this soon: its first tap may still be playing out (a fade).
constexpr long kRetapFrames = 45;

}  // namespace

Driver::Driver(eng::Engine& engine, eng::Player& owner, long stallFrames, bool warnUnheard)
    : engine_(engine), owner_(owner), stallFrames_(stallFrames), warnUnheard_(warnUnheard) {
    // Planning and playing allocate nothing once the longest gesture has been seen.
    steps_.reserve(64);
}

bool Driver::Stalled() {
    // With stallFrames_ at 300, 300 calls in a row answer false and the 301st answers true.
    if (++idle_ <= stallFrames_) return false;
    idle_ = 0;
    return true;
}

void Driver::Plan() { steps_.clear(); }

void Driver::Add(int delay, Type type, eng::Vec2 at) { steps_.push_back(Step{delay, type, at}); }

bool Driver::PointOn(eng::SceneObject* obj, const std::string& label, eng::Vec2& out) {
    if (!obj) return false;
    auto p = eng::ScreenPointOf(*obj);
    eng::Scene& scene = *engine_.activeScene();
    if (!p) {
        Fault(label + " has no point on the screen");
        return false;
    }
    // Controls are asked before scene objects, so the fault names the control in the way; out is
    // written only when both checks pass.
    if (eng::SceneObject* control = scene.System<eng::UiSystem>().ControlUnder(scene, *p)) {
        Fault(label + " lies under the control '" + control->name + "'");
        return false;
    }
    eng::SceneObject* hit = scene.System<eng::PointerDispatch>().ObjectUnder(scene, *p);
    if (hit != obj) {
        Fault("a touch on " + label + " lands on '" + (hit ? hit->name : std::string("nothing")) + "'");
        return false;
    }
    out = *p;
    return true;
}

bool Driver::AddOn(eng::SceneObject* obj, const std::string& label, int delay, Type type) {
    eng::Vec2 p;
    if (!PointOn(obj, label, p)) return false;
    Add(delay, type, p);
    return true;
}

bool Driver::Start() {
    busy_ = !steps_.empty();
    next_ = 0;
    wait_ = 0;
    if (!busy_) return false;
    Progress();
    const int first = steps_.front().delay;
    if (first > 0) {
        // The call that sends the step counts as a frame too: a delay of 3 gives wait_ 2, so two
        // Advance calls count down and the third sends.
        wait_ = first - 1;
        return false;
    }
    return Advance();
}

bool Driver::Tap(eng::SceneObject& control) {
    // Only the latest control is remembered: tapped at frame 100, it is refused through frame 144,
    // unless another control is tapped in between.
    if (lastTap_ == control.name && frames_ - lastTapFrame_ < kRetapFrames) return false;
    auto p = eng::ScreenPointOf(control);
    if (!p) return false;
    eng::Scene& scene = *engine_.activeScene();
    // Only a tap that lands: another panel over the control would take it.
    if (!sceneops::IsWithin(scene.System<eng::UiSystem>().ControlUnder(scene, *p), control)) return false;
    lastTap_ = control.name;
    lastTapFrame_ = frames_;
    Plan();
    Add(0, Type::PointerDown, *p);
    Add(1, Type::PointerUp, *p);
    // The press goes out here; the release, one frame behind, needs the next Advance.
    Start();
    return true;
}

bool Driver::Advance() {
    if (wait_ > 0) {
        --wait_;
        return false;
    }
    // The step at next_ is due by now, so its delay is not looked at again; steps with delay 0
    // behind it share its frame. Call only while busy, or there is no step to read.
    do {
        const Step& step = steps_[next_];
        Send(step.type, step.at);
        ++next_;
    } while (next_ < steps_.size() && steps_[next_].delay <= 0);
    if (next_ < steps_.size()) {
        wait_ = steps_[next_].delay - 1;
        return false;
    }
    // The last event goes out with this frame: its result shows before the next one.
    busy_ = false;
    wait_ = 0;
    return true;
}

void Driver::CutShort() {
    // The step keeps its delay and point, so the release goes out when that step was due.
    steps_[next_].type = Type::PointerUp;
    steps_.resize(next_ + 1);
}

bool Driver::Resting() {
    if (wait_ <= 0) return false;
    --wait_;
    return true;
}

void Driver::Cancel() {
    // The re-tap guard and the frame and fault counts are kept across scenes.
    steps_.clear();
    busy_ = false;
    next_ = 0;
    wait_ = 0;
    fingerDown_ = false;
}

void Driver::Send(Type type, eng::Vec2 at) {
    const plat::InputEvent e{type, 0, at.x, at.y};
    if (sink) sink(e);
    else engine_.QueueEvent(e);
    Progress();
    if (type == Type::PointerDown || type == Type::PointerMove) {
        fingerDown_ = true;
        finger_ = at;
    } else if (type == Type::PointerUp) {
        fingerDown_ = false;
    }
}

void Driver::Lift() {
    // finger_ is the point of the last press or move sent.
    if (fingerDown_) Send(Type::PointerUp, finger_);
    fingerDown_ = false;
}

void Driver::Fault(const std::string& what) {
    ++faults_;
    if (owner_.onFault) owner_.onFault(what);
    else if (warnUnheard_) eng::Log::Warning("autoplay: " + what);
}

}  // namespace gesture
