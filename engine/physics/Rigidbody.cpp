/*
 * Passes a body's velocity, force and explosion calls to the physics world that moves it. The
 * world sets world_ when it links the body to a collider; until then velocities read zero and
 * changes are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

// With strength 10, radius 4, centre at the origin and a body at (1, 0, 0), the share is 1 - 1/4 =
// 0.75. An upwardsModifier of 1 tilts the direction to 45 degrees, giving about (5.3, 5.3, 0); the
// distance is still measured from the unlowered centre.
Vec3 ExplosionPush(float strength, const Vec3& centre, float radius, float upwardsModifier, const Vec3& bodyCentre) {
    const float distance = glm::length(bodyCentre - centre);
    float share = 1;
    if (radius > 0) {
        if (distance >= radius) return Vec3(0.0f);
        share = 1 - distance / radius;
    }
    const Vec3 from = centre - Vec3(0, upwardsModifier, 0);
    Vec3 away = bodyCentre - from;
    const float len = glm::length(away);
    // A body sitting exactly on the (lowered) centre goes straight up.
    away = len > 1e-6f ? away / len : Vec3(0, 1, 0);
    return away * (strength * share);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Detach(*this);
}

void Rigidbody::OnEnable() { scene().System<PhysicsWorld>().Attach(*this); }

Vec3 Rigidbody::velocity() const { return world_ ? world_->VelocityOf(*this, false) : Vec3(0.0f); }

Vec3 Rigidbody::angularVelocity() const { return world_ ? world_->VelocityOf(*this, true) : Vec3(0.0f); }

void Rigidbody::SetVelocity(const Vec3& v) {
    // The world sets both velocities together, so the current spin is passed back unchanged.
    if (world_) world_->SetVelocityOf(*this, v, angularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (world_) world_->SetVelocityOf(*this, velocity(), w);
}

void Rigidbody::ZeroVelocity() {
    if (world_) world_->SetVelocityOf(*this, Vec3(0.0f), Vec3(0.0f));
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (world_) world_->Push(*this, force, mode);
}

void Rigidbody::AddExplosionForce(float strength, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!world_) return;
    const Vec3 push = ExplosionPush(strength, centre, radius, upwardsModifier, world_->CentreOf(*this));
    if (push != Vec3(0.0f)) world_->Push(*this, push, mode);
}

}  // namespace eng
