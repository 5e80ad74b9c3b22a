// Advances every playing animation of the scene once a frame (step 6, after the tweens and
// before drawing). Made on first use; the scene's default systems include it.
#pragma once
#include "engine/core/SceneSystem.h"

namespace eng {

class AnimationSystem : public SceneSystem {
public:
    // After the tweens: an animated pose wins over a tween on the same object.
    int Priority() const override { return 10; }
    void OnAdvance(Scene& scene, float dt) override;
    bool Moving(const Scene& scene) const override;
};

}  // namespace eng
