#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/core/Scene.h"

namespace eng {

void AnimationSystem::OnAdvance(Scene& scene, float dt) {
    const auto& objects = scene.objects();
    // Sampling a pose only writes fields of existing objects, so the list cannot grow here.
    const std::size_t count = objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        SceneObject& obj = *objects[i];
        if (obj.destroyed() || !obj.activeInHierarchy()) continue;
        for (const auto& c : obj.components()) {
            auto* anim = dynamic_cast<Animation*>(c.get());
            if (anim && anim->enabled && anim->IsPlaying()) anim->Advance(dt);
        }
    }
}

}  // namespace eng
