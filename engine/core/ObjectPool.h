// Effect and projectile pools: hand out the first inactive copy, else clone one more. A copy
// goes back to its pool by switching itself off. ObjectPool also forgets a copy that is
// destroyed (a target that removes the balls it counts), so it never hands one out; the two
// free functions serve lists whose copies are only ever switched off.
#pragma once
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"

namespace eng {

// Fills the list with count switched-off copies of the template.
inline void FillPool(Scene& scene, std::vector<SceneObject*>& pool, const ObjectTemplate& tmpl, int count,
                     SceneObject* parent = nullptr) {
    for (int i = 0; i < count; ++i) {
        SceneObject* copy = scene.Instantiate(tmpl, parent);
        if (!copy) return;
        copy->SetActive(false);
        pool.push_back(copy);
    }
}

// The first copy that is not switched on, else a new switched-off copy appended to the list.
inline SceneObject* GetPooled(Scene& scene, std::vector<SceneObject*>& pool, const ObjectTemplate& tmpl,
                              SceneObject* parent = nullptr) {
    for (SceneObject* o : pool)
        if (!o->activeSelf() && !o->destroyed()) return o;
    SceneObject* copy = scene.Instantiate(tmpl, parent);
    if (!copy) return nullptr;
    copy->SetActive(false);
    pool.push_back(copy);
    return copy;
}

class ObjectPool;

// Tells the scene's pools which objects are about to be removed for good.
class PoolWatch : public SceneSystem {
public:
    void OnObjectDestroyed(SceneObject& obj) override;
    void Watch(ObjectPool* pool) { pools_.push_back(pool); }
    void Unwatch(ObjectPool* pool) { std::erase(pools_, pool); }

private:
    std::vector<ObjectPool*> pools_;
};

class ObjectPool {
public:
    ObjectPool() = default;
    ~ObjectPool() { Unbind(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // When full: make one more copy (true) or hand out nothing (false).
    bool willGrow = true;
    // Runs on every new copy before it is listed (a ball learns its launcher).
    std::function<void(SceneObject&)> onCreate;

    // Once, by the component that owns the pool (in its Start or scene builder).
    void Bind(Scene& scene, ObjectTemplate tmpl, SceneObject* parent = nullptr) {
        Unbind();
        scene_ = &scene;
        tmpl_ = std::move(tmpl);
        parent_ = parent;
        scene.System<PoolWatch>().Watch(this);
    }
    // Adds count switched-off copies.
    void Fill(int count) {
        for (int i = 0; i < count; ++i)
            if (!Grow()) return;
    }
    // The first copy that is switched off and not destroyed; else a new one when the pool may
    // grow, else null. The copy is handed out switched off.
    SceneObject* Get() {
        for (SceneObject* o : copies_)
            if (!o->activeSelf() && !o->destroyed()) return o;
        return willGrow ? Grow() : nullptr;
    }
    const std::vector<SceneObject*>& copies() const { return copies_; }

private:
    friend class PoolWatch;
    SceneObject* Grow() {
        if (!scene_) return nullptr;
        SceneObject* copy = scene_->Instantiate(tmpl_, parent_);
        if (!copy) return nullptr;
        copy->SetActive(false);
        if (onCreate) onCreate(*copy);
        copies_.push_back(copy);
        return copy;
    }
    void Unbind() {
        if (scene_)
            if (auto* watch = scene_->FindSystem<PoolWatch>()) watch->Unwatch(this);
        scene_ = nullptr;
        copies_.clear();
    }
    void Forget(SceneObject& obj) { std::erase(copies_, &obj); }

    Scene* scene_ = nullptr;
    ObjectTemplate tmpl_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> copies_;
};

inline void PoolWatch::OnObjectDestroyed(SceneObject& obj) {
    for (ObjectPool* pool : pools_) pool->Forget(obj);
}

}  // namespace eng
