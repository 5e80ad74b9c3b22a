// Motion for a collider: with a Rigidbody its object is moved by the physics step (dynamic)
// or by its own transform, pushing what is in its way (kinematic). The body uses the first
// collider on the same object; the pose the step gives it is written back to the object
// after every step, under a parent too. Games fire balls, push cylinders and blow targets
// away through it.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class PhysicsWorld;

enum class ForceMode {
    Force,    // newtons, added up and applied over the next physics step
    Impulse,  // newton-seconds, a change of momentum at once
};

// The push an explosion gives a body whose centre is at bodyCentre: nothing beyond the
// radius, full strength at the centre falling off linearly to nothing at the radius, along
// the line from the centre lowered by upwardsModifier. A radius of 0 or less reaches
// everywhere at full strength.
Vec3 ExplosionPush(float strength, const Vec3& centre, float radius, float upwardsModifier, const Vec3& bodyCentre);

class Rigidbody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;  // the world's gravity is (0, -9.81, 0)
    float drag = 0;          // share of the linear velocity lost per second, 0 to 1
    float angularDrag = 0.05f;
    float bounciness = 0;  // restitution
    float friction = 0.6f;

    ~Rigidbody() override;
    void OnEnable() override;

    // While the object is switched off the body has no motion: velocities read zero and
    // sets and forces are ignored. Switching it on starts it at rest.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    void ZeroVelocity();
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddExplosionForce(float strength, const Vec3& centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // set while the world moves this body
    void* entry_ = nullptr;          // the world's entry of the collider it moves
};

}  // namespace eng
