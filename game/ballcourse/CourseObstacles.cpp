/*
 * Trigger and timer reactions of course objects, acting on the object that enters, on listed
 * movers or on their own object.
 */
#include "game/ballcourse/CourseObstacles.h"

#include "engine/core/SceneObject.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/PingPongMove.h"

namespace ballcourse {

void TrapTrigger::OnTriggerEnter(eng::SceneObject& other) {
    if (other.tag != kPlayerTag) return;
    for (PingPongMove* m : traps)
        if (m) m->moving = true;
}

// Clears the flag even on a mover that was set moving from the start.
void TrapTrigger::OnTriggerExit(eng::SceneObject& other) {
    if (other.tag != kPlayerTag) return;
    for (PingPongMove* m : traps)
        if (m) m->moving = false;
}

void rotator::Start() { speed_ = 1.5f; }

// The step is per frame, whatever the frame time: 1.5 degrees makes a full turn in 240 frames.
void rotator::Update() {
    eng::Transform& t = transform();
    t.localRotation = t.localRotation * glm::angleAxis(glm::radians(speed_), eng::Vec3(0, 0, 1));
}

void BotFilter::OnTriggerEnter(eng::SceneObject& other) { other.SetActive(false); }

void DestroyThis::Start() {
    Invoke("Destroy", 0.5, [this] { gameObject().Destroy(); });
}

void DestroyThis1::OnEnable() {
    // Each showing lasts its full second, whatever an earlier one had pending.
    CancelInvoke("Disable");
    Invoke("Disable", 1, [this] { Disable(); });
}

void DestroyThis1::Disable() { gameObject().SetActive(false); }

}  // namespace ballcourse
