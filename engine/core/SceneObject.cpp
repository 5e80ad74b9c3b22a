/*
 * Keeps the object tree and, on each object, a stored flag that combines its own switch with its
 * parent's flag. Switching and reparenting both end in RefreshHierarchy, which carries a change
 * down the subtree, calling components first and then the scene. While the scene is building,
 * flags still change but OnEnable and OnDisable are held back.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace eng {

SceneObject::SceneObject(Scene& scene, std::string objectName, std::uint64_t id)
    : name(std::move(objectName)), scene_(&scene), id_(id) {}

SceneObject::~SceneObject() = default;

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    scene_->StructureChanged();
    // Added to a live, active object during play: enabled at once, started next frame.
    if (!scene_->building() && activeInHierarchy_ && raw->enabled) {
        raw->enableCalled_ = true;
        raw->OnEnable();
    }
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    RefreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true, !scene_->building());
}

void SceneObject::RefreshHierarchy(bool parentActive, bool fireCallbacks) {
    const bool now = parentActive && activeSelf_;
    // Descendants depend on this object only through this flag, so an unchanged result ends the
    // walk. Switching off a child whose parent is already off changes activeSelf_ alone and calls
    // nothing.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (fireCallbacks) {
        // The size is read on each pass because a callback may attach components; enableCalled_
        // keeps Attach and this loop from enabling the same one twice.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now && !c.enableCalled_ && c.enabled) {
                c.enableCalled_ = true;
                c.OnEnable();
            } else if (!now && c.enableCalled_) {
                c.enableCalled_ = false;
                c.OnDisable();
            }
        }
    }
    scene_->NotifyActiveChanged(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshHierarchy(now, fireCallbacks);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    // Read under the old parent, before parent_ changes what the world pose is measured through.
    const Vec3 worldPos = transform.position();
    const Quat worldRot = transform.rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    scene_->StructureChanged();  // what walks the hierarchy by a kept list finds it anew
    if (keepWorld) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
    }
    RefreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true, !scene_->building());
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (auto* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view childName) const {
    for (auto* c : children_) {
        if (c->name == childName) return c;
        if (auto* d = c->FindDescendant(childName)) return d;
    }
    return nullptr;
}

void SceneObject::Destroy() {
    if (destroyed_) return;
    // Links and components are left untouched here, so code still running on the object can go on
    // using it.
    destroyed_ = true;
    scene_->anyDestroyed_ = true;
    for (auto* c : children_) c->Destroy();
}

}  // namespace eng
