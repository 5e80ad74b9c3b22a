// Routes the first touch to scene objects: a press goes to the object under the finger,
// sliding onto another object tells that one it was entered, and the release goes to the
// object the press went down on, wherever the finger is by then. The UI gets every touch
// first; what it takes never reaches the world. Inactive objects receive nothing.
#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "platform/InputEvent.h"

namespace eng {

class Scene;
class SceneObject;
class Camera;

class PointerDispatch : public SceneSystem {
public:
    // After the UI has been laid out (the UI system runs at -100).
    int Priority() const override { return 0; }
    // Step 2 of the frame: this frame's pointer events, in order.
    void OnPointer(Scene& scene) override;
    void OnObjectDestroyed(SceneObject& obj) override;

    // Layers the touch ray can hit.
    std::uint32_t layerMask = ~0u;

    // The object whose collider is under this pixel, through the main camera; null when none.
    SceneObject* ObjectUnder(Scene& scene, Vec2 pixel) const;
    // Where a scripted touch on the object lands: its collider's centre (or its position)
    // through the main camera; empty when there is no camera or the point is off screen or
    // behind the camera.
    static std::optional<Vec2> ScreenPointOf(const SceneObject& obj);

    SceneObject* pressed() const { return pressed_; }
    bool held() const { return held_; }

private:
    void Handle(Scene& scene, Camera* cam, const plat::InputEvent& e);
    SceneObject* HitUnder(Scene& scene, Camera* cam, Vec2 pixel) const;

    bool held_ = false;              // the first touch is down
    bool pressOnUi_ = false;         // and it went down on a control
    SceneObject* pressed_ = nullptr;  // where it went down (null: on nothing, or on the UI)
    SceneObject* over_ = nullptr;     // what it was over at the last event
};

}  // namespace eng
