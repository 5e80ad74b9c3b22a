// Colliders live in the scene's collision world (Bullet) from the moment their object is
// active; the layer is the collision filter group. Ray casts from the camera find them for
// touches; triggers report overlaps after the physics step. A collider stands still unless
// its object also carries a Rigidbody (Rigidbody.h).
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class PhysicsWorld;

class Collider : public Component {
public:
    Vec3 center{0.0f};
    bool isTrigger = false;
    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;
    // The shape changed after it was enabled: rebuild it in the world. Changes of size,
    // radius, centre, trigger flag, layer and transform are also picked up on their own
    // before every ray cast and physics step.
    void Refresh();

    void* backendHandle = nullptr;  // owned by the collision world
protected:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // set while the world holds this collider
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest of the object's world scale axes
};

// The ramp mesh's wedge: full bottom, slope rising towards local +z, upright back face.
// Scaled with the object as a box is, so a ramp mesh and its collider take the same scale.
class RampCollider : public Collider {
public:
    Vec3 size{1.0f};
};

// Upright along the object's local y axis.
class CylinderCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the larger of the object's world x and z scale
    float height = 2.0f;  // scaled by its world y scale
};

}  // namespace eng
