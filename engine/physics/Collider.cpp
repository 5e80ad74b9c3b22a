#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() { scene().System<PhysicsWorld>().Add(*this); }

// A switched-off collider leaves the world but keeps its entry and body, so the cubes the
// games switch on and off all through play cost no allocation each time.
void Collider::OnDisable() {
    if (world_) world_->Refresh(*this);
}

void Collider::Refresh() {
    if (world_) world_->Refresh(*this);
}

}  // namespace eng
