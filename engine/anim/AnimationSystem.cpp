/*
 * Moves playing animation clips on by the frame's time step and tells whether one is still
 * running. Both walks accept the same components: enabled, playing and on a live, active object,
 * so a clip on a switched-off object stands still and does not count as moving.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/core/Scene.h"

namespace eng {

void AnimationSystem::OnAdvance(Scene& scene, float dt) {
    // Sampling a pose only writes fields of existing objects, so the list cannot change here.
    for (Component* c : scene.ComponentsOf<Animation>()) {
        auto* anim = static_cast<Animation*>(c);
        const SceneObject& obj = anim->gameObject();
        if (obj.destroyed() || !obj.activeInHierarchy()) continue;
        if (anim->enabled && anim->IsPlaying()) anim->Advance(dt);
    }
}

bool AnimationSystem::Moving(const Scene& scene) const {
    // The cast is for the component lookup; the loop itself only reads.
    for (Component* c : const_cast<Scene&>(scene).ComponentsOf<Animation>()) {
        auto* anim = static_cast<Animation*>(c);
        const SceneObject& obj = anim->gameObject();
        if (!obj.destroyed() && obj.activeInHierarchy() && anim->enabled && anim->IsPlaying()) return true;
    }
    return false;
}

}  // namespace eng
