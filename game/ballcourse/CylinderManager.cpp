/*
 * Throws a cylinder by an impulse, gives it one burst of force at its first contact, and swaps it
 * for a fresh one after a delay.
 */
#include "CylinderManager.h"

#include "CourseLinks.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"

namespace ballcourse {

void CylinderManager::Start() { rbody = gameObject().GetComponent<eng::Rigidbody>(); }

void CylinderManager::LaunchBall(eng::Vec3 dd) {
    if (rbody) rbody->AddForce(dd * power, eng::ForceMode::Impulse);
}

void CylinderManager::OnCollisionEnter(eng::SceneObject& other) {
    if (collided) return;
    // Any first contact uses up the burst, so touching something else before a target means no
    // explosion.
    collided = true;
    if (other.tag == kTargetTag && rbody) {
        rbody->AddExplosionForce(ExpPower, transform().position(), radius, 3, eng::ForceMode::Force);
        eng::Log::Info("boom");
    }
}

void CylinderSlot::InstantiateCm(eng::Scene& scene) {
    if (Cylinder) Cylinder->Destroy();
    Cylinder = scene.Instantiate(cylinderPref);
    // Cleared before the early return, so a failed Instantiate leaves no pointer to the destroyed
    // cylinder's component.
    cm = nullptr;
    if (!Cylinder) return;
    Cylinder->transform.localPosition = place;
    Cylinder->transform.localRotation = eng::Quat(1, 0, 0, 0);
    cm = Cylinder->GetComponent<CylinderManager>();
}

void CylinderSlot::ReplaceLater(eng::Component& owner) {
    // Cancel and Invoke must use the same name, or replacements would pile up. The callback keeps
    // pointers to the slot and owner, so both must still exist when it runs.
    owner.CancelInvoke("InstantiateCm");
    owner.Invoke("InstantiateCm", kCylinderReplaceDelay, [this, &owner] { InstantiateCm(owner.scene()); });
}

}  // namespace ballcourse
