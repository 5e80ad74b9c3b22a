/*
 * Handles the thrown cylinder's physics and its replacement. A cylinder gains gravity when it is
 * thrown or meets a body that is not kinematic, and its first collision may set off a blast;
 * CylinderSlot creates it, places it and swaps it for a fresh one a while after a throw.
 */
#include "game/ballcourse/CylinderManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/ballcourse/CourseLinks.h"

namespace ballcourse {

void CylinderManager::Start() { rbody = gameObject().GetComponent<eng::Rigidbody>(); }

void CylinderManager::LaunchBall(eng::Vec3 dd) {
    // A throw can come in the frame the cylinder was placed, before it started.
    if (!rbody) rbody = gameObject().GetComponent<eng::Rigidbody>();
    if (!rbody) return;
    rbody->useGravity = true;
    // A tap gives a zero direction: no push, but gravity is on from here.
    rbody->AddForce(dd * power, eng::ForceMode::Impulse);
}

void CylinderManager::OnCollisionEnter(eng::SceneObject& other) {
    // Whatever moves into it ends the wait; the road it stands on does not.
    if (const auto* body = other.GetComponent<eng::Rigidbody>(); rbody && body && !body->isKinematic)
        rbody->useGravity = true;
    if (collided) return;
    collided = true;
    if (other.tag == kTargetTag && rbody) {
        rbody->AddExplosionForce(ExpPower, transform().position(), radius, 3, eng::ForceMode::Force);
        eng::Log::Info("boom");
    }
}

void CylinderSlot::InstantiateCm(eng::Scene& scene) {
    if (Cylinder) Cylinder->Destroy();
    Cylinder = scene.Instantiate(cylinderPref);
    cm = nullptr;
    if (!Cylinder) return;
    Cylinder->transform.localPosition = place;
    Cylinder->transform.localRotation = eng::Quat(1, 0, 0, 0);
    cm = Cylinder->GetComponent<CylinderManager>();
}

void CylinderSlot::ReplaceLater(eng::Component& owner) {
    // Throws at 0 s and 1.5 s leave one replacement, due at 3.5 s; the slot must outlive it, as
    // the callback holds this.
    owner.CancelInvoke("InstantiateCm");
    owner.Invoke("InstantiateCm", kCylinderReplaceDelay, [this, &owner] { InstantiateCm(owner.scene()); });
}

}  // namespace ballcourse
