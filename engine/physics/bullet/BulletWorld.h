// The Bullet side of the scene's collision world. PhysicsWorld owns one and speaks to it in
// engine types only, so nothing above this folder includes a Bullet header.
// Bodies are static collision objects for now; rigid bodies will be a second kind of Body
// created here, with the overlap filter below already letting them pair with anything.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace eng::bullet {

struct ShapeDesc {
    enum class Kind : std::uint8_t { Box, Sphere };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.5f};  // box, world units
    float radius = 0.5f;     // sphere, world units
    bool operator==(const ShapeDesc&) const = default;
};

struct CastHit {
    void* user = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

class BulletWorld {
public:
    class Body;

    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // A body starts outside the world; user comes back in hits and contact pairs.
    Body* CreateBody(void* user, const ShapeDesc& shape, const Vec3& position, const Quat& rotation);
    void DestroyBody(Body* body);

    void SetShape(Body* body, const ShapeDesc& shape);
    void SetPose(Body* body, const Vec3& position, const Quat& rotation);
    // Enters the world with one filter group bit; triggers report overlaps, never push.
    void AddToWorld(Body* body, std::uint32_t group, bool trigger);
    void RemoveFromWorld(Body* body);

    // The nearest body the segment meets whose group is in the mask.
    std::optional<CastHit> RayCast(const Vec3& from, const Vec3& to, std::uint32_t mask) const;
    // Farthest distance from point to the bounds of everything in the world (0 when empty).
    float ReachFrom(const Vec3& point) const;

    // Runs the collision step; afterwards TouchingPairs lists every pair whose shapes overlap,
    // among the pairs that may touch (one of them is a trigger or a dynamic body).
    void Step(float dt);
    void TouchingPairs(std::vector<std::pair<void*, void*>>& out) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace eng::bullet
