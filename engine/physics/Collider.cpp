#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() { scene().System<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::Refresh() {
    if (world_) world_->Refresh(*this);
}

}  // namespace eng
