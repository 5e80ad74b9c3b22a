// Effect pools: hand out the first inactive copy, else clone one more. Pools never shrink;
// a copy goes back to its pool by switching itself off.
#pragma once
#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/Scene.h"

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
        if (!o->activeSelf()) return o;
    SceneObject* copy = scene.Instantiate(tmpl, parent);
    if (!copy) return nullptr;
    copy->SetActive(false);
    pool.push_back(copy);
    return copy;
}

}  // namespace eng
