// Position, rotation and scale of a scene object, local to its parent; world values derived.
#pragma once
#include "engine/core/Math.h"

namespace eng {

class SceneObject;

class Transform {
public:
    // Keeps just the address, since SceneObject passes itself in while it is still being
    // constructed.
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition{0.0f};
    // The 1 is the w part, which makes this the identity rotation.
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};

    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // The delta is along world axes: under an unrotated parent scaled by 2, a delta of (2, 0, 0)
    // changes localPosition by (1, 0, 0).
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

    SceneObject& object() const { return *owner_; }

private:
    SceneObject* owner_;
};

}  // namespace eng
