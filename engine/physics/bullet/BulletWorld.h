// The Bullet side of the scene's collision world. PhysicsWorld owns one and speaks to it in
// engine types only, so nothing above this folder includes a Bullet header.
// A body is a still collision object until it is given motion: then it is a Bullet rigid
// body, moved by the solver (dynamic) or by its object's transform (kinematic).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace eng::bullet {

struct ShapeDesc {
    enum class Kind : std::uint8_t { Box, Sphere, Cylinder, Ramp };
    Kind kind = Kind::Box;
    // Box, ramp (its bounding box) and cylinder (x = z = radius, y = half the height), world units.
    Vec3 halfExtents{0.5f};
    float radius = 0.5f;     // sphere, world units
    bool operator==(const ShapeDesc&) const = default;
};

// How a rigid body moves; a body without one stands still.
struct MotionDesc {
    bool kinematic = false;
    float mass = 1;
    bool gravity = true;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    float restitution = 0;
    float friction = 0.6f;
    bool operator==(const MotionDesc&) const = default;
};

struct CastHit {
    void* user = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

class BulletWorld {
public:
    class Body;

    // The longest single solver step: the engine's frame of 1/30 s is one, a longer frame (a
    // slow window) is cut into equal parts. Swept tests on fast bodies catch what moves
    // further than half its thickness in one step, so nothing passes through a thin wall.
    static constexpr float kMaxSubstep = 1.0f / 30.0f;

    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // A body starts outside the world; user comes back in hits and contact pairs.
    Body* CreateBody(void* user, const ShapeDesc& shape, const Vec3& position, const Quat& rotation);
    void DestroyBody(Body* body);

    void SetShape(Body* body, const ShapeDesc& shape);
    // A kinematic body in the world travels there over the next step (so it pushes what is in
    // its way); any other body is put there at once, a dynamic one keeping its velocity.
    void SetPose(Body* body, const Vec3& position, const Quat& rotation);
    void GetPose(const Body* body, Vec3& position, Quat& rotation) const;
    // Null makes the body still again. Keeps the body in the world if it was.
    void SetMotion(Body* body, const MotionDesc* motion);
    // Enters the world with one filter group bit; triggers report overlaps, never push. A
    // rigid body enters at rest.
    void AddToWorld(Body* body, std::uint32_t group, bool trigger);
    void RemoveFromWorld(Body* body);

    // Dynamic bodies in the world only; the others read zero and ignore these.
    Vec3 LinearVelocity(const Body* body) const;
    Vec3 AngularVelocity(const Body* body) const;
    void SetVelocity(Body* body, const Vec3& linear, const Vec3& angular);
    // Added up and applied over every substep of the next Step, then cleared.
    void AddForce(Body* body, const Vec3& force);
    void AddImpulse(Body* body, const Vec3& impulse);

    // The nearest body the segment meets whose group is in the mask.
    std::optional<CastHit> RayCast(const Vec3& from, const Vec3& to, std::uint32_t mask) const;
    // Farthest distance from point to the bounds of everything in the world (0 when empty).
    float ReachFrom(const Vec3& point) const;

    // Runs the collision step (in substeps once there are rigid bodies); afterwards
    // TouchingPairs lists every pair that touched at the end of any substep, among the pairs
    // that may touch (one of them is a trigger or a dynamic body).
    void Step(float dt);
    void TouchingPairs(std::vector<std::pair<void*, void*>>& out) const;

private:
    struct Parts;
    void CollectTouching();
    std::unique_ptr<Parts> parts_;
};

}  // namespace eng::bullet
