/*
 * Slides an object by repeated capped steps: MoveAlongAxis waits, fixes the target once, then
 * calls MoveTowards each frame until the arrival test passes.
 */
#include "game/common/StraightMove.h"

#include <glm/geometric.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace straightmove {

eng::Vec3 MoveTowards(const eng::Vec3& from, const eng::Vec3& to, float maxStep) {
    const eng::Vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len == 0.0f) return to;
    return from + d / len * maxStep;
}

eng::Routine MoveAlongAxis(eng::Component& owner, eng::Vec3& target, bool& moving, const int& slot, AxisMove how) {
    moving = true;
    co_await eng::Wait(how.delay);
    // Starting from the present position keeps the other two axes unchanged.
    target = owner.transform().localPosition;
    target[how.axis] = static_cast<float>(slot);
    for (;;) {
        eng::Vec3& p = owner.transform().localPosition;
        // The distance is signed by direction, so overshoot counts as arrival: heading down to 2,
        // position 5 gives 3 and goes on, 1.5 gives -0.5 and ends.
        if ((target[how.axis] - p[how.axis]) * how.direction <= how.arrive) {
            p = target;
            moving = false;
            co_return;
        }
        p = MoveTowards(p, target, how.speed * owner.DeltaTime());
        if (how.endOfFrame) co_await eng::EndOfFrame();
        else co_await eng::NextFrame();
    }
}

}  // namespace straightmove
