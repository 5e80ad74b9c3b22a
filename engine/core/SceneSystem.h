// A per-scene subsystem (physics world, pointer dispatch, UI layout, tweens, animations, ...).
// A scene makes each kind on first use and calls its hooks at fixed points of the frame;
// systems die with their scene.
#pragma once

namespace eng {

class Scene;
class SceneObject;

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Lower runs first within a frame step.
    virtual int Priority() const { return 0; }
    // Step 2: after the input state is updated, before components update.
    virtual void OnPointer(Scene&) {}
    // Step 5: the physics step and its callbacks.
    virtual void OnPhysics(Scene&, float dt) {}
    // Step 6, before drawing: tweens, animations and other time-driven looks.
    virtual void OnAdvance(Scene&, float dt) {}
    // Whether a frame without input would change something here (a tween running, a body
    // falling): a still screen skips frames only while every system answers false.
    virtual bool Moving(const Scene&) const { return false; }
    // An object is about to be removed for good.
    virtual void OnObjectDestroyed(SceneObject&) {}
    // An object was switched on or off (including through a parent).
    virtual void OnObjectActiveChanged(SceneObject&) {}
};

}  // namespace eng
