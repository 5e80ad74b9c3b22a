/*
 * Moves an obstacle in one of three ways. Update drives two of them, a smoothed glide along x and
 * a smoothed walk over waypoints, and rests while `moving` is false; the stepped slide runs in its
 * own routine and ignores that flag. `speed` is a smoothing time in the first two, where larger is
 * slower, and a distance per frame in the slide.
 */
#include "game/ballcourse/PingPongMove.h"

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/ballcourse/LauncherRules.h"

namespace ballcourse {

namespace {
constexpr float kTurnWithin = 0.1f;
constexpr float kSlideStep = 0.08f;
constexpr float kPathSmoothing = 0.35f;
}  // namespace

void PingPongMove::Start() {
    const eng::Vec3 p = transform().localPosition;
    target_ = {maxX, p.y, p.z};
    if (p.x == maxX) slideSide_ = true;
    if (sliding) SlideTo();
}

void PingPongMove::SlideTo() {
    sliding = true;
    // The slide would fight the path's smoothing and snap the mover each leg.
    if (wayPointer) return;
    StartRoutine("Slided", Slided());
}

void PingPongMove::NoMove() {
    // Drops a Move still waiting from ReMove, which would otherwise undo the stop up to 0.3
    // seconds later.
    CancelInvoke();
    moving = false;
}

void PingPongMove::ReMove() {
    CancelInvoke();
    Invoke("Move", 0.3, [this] { Move(); });
}

void PingPongMove::Move() { moving = true; }

void PingPongMove::Update() {
    if (!moving) return;
    if (!sliding)
        Glide();
    else if (wayPointer)
        FollowPath();
}

void PingPongMove::Glide() {
    eng::Transform& t = transform();
    t.localPosition = SmoothDamp(t.localPosition, target_, velocity_, speed, DeltaTime());
    const eng::Vec3 p = t.localPosition;
    // The spring slows as it nears its target, so the turn comes 0.1 early: at 2.9 for a maxX of
    // 3.
    if (p.x >= maxX - kTurnWithin && !direction_) {
        target_ = {minX, p.y, p.z};
        direction_ = true;
    } else if (p.x <= minX + kTurnWithin && direction_) {
        target_ = {maxX, p.y, p.z};
        direction_ = false;
    }
}

void PingPongMove::FollowPath() {
    if (wayPoints.empty()) return;
    eng::Transform& t = transform();
    const eng::Vec3 goal = wayPoints[nextTarget_]->position();
    const eng::Vec3 at = t.position();
    if (glm::length(eng::Vec2(at.x, at.y) - eng::Vec2(goal.x, goal.y)) > kTurnWithin) {
        t.SetPosition(SmoothDamp(at, goal, velocity_, speed, DeltaTime()));
        return;
    }
    // With three points the index runs 0, 1, 2, then 3 is put back to 2 and the walk reverses to 1
    // and 0.
    nextTarget_ += slideSide_ ? -1 : 1;
    const int last = static_cast<int>(wayPoints.size()) - 1;
    if (nextTarget_ > last) {
        nextTarget_ = last;
        slideSide_ = true;
        speed = kPathSmoothing;
    } else if (nextTarget_ < 0) {
        nextTarget_ = 0;
        slideSide_ = false;
        speed = kPathSmoothing;
    }
}

eng::Routine PingPongMove::Slided() {
    speed = kSlideStep;
    while (sliding) {
        eng::Transform& t = transform();
        // One axis moves; the other two stay where the chunk put them.
        const int axis = slidingY ? 1 : 0;
        if (slideSide_) {
            while (t.localPosition[axis] > minX) {
                t.localPosition[axis] -= speed;
                co_await eng::NextFrame();
            }
            t.localPosition[axis] = minX;
            slideSide_ = false;
        } else {
            while (t.localPosition[axis] < maxX) {
                t.localPosition[axis] += speed;
                co_await eng::NextFrame();
            }
            // Takes off the overshoot: from 0 to 1 in steps of 0.08 ends near 1.04.
            t.localPosition[axis] = maxX;
            slideSide_ = true;
        }
        // Waits even when both limits are equal; without it the loop would then spin forever
        // inside one frame.
        co_await eng::NextFrame();
    }
}

}  // namespace ballcourse
