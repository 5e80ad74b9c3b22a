// The course camera: it rides behind the launcher at a fixed height and distance while the
// launcher asks it to, and shakes on a crash or a refused skip.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/ballcourse/CourseLinks.h"

namespace ballcourse {

inline constexpr float kCameraHeight = 13;
inline constexpr float kCameraBehind = 8;

class FollowPlayer : public eng::Component, public LauncherCamera {
public:
    eng::Transform* player = nullptr;  // the launcher body
    float shakeIntensity = 0.15f;
    static constexpr float shakeDecay = 0.02f;  // per frame: the shake's length follows the frame cap

    eng::Vec3 OriginalPos{0.0f};
    eng::Quat OriginalRot{1, 0, 0, 0};
    bool isShakeRunning = false;

    void Start() override;
    void Update() override;
    void DoShake() override;

private:
    eng::Routine ProcessShake();
};

}  // namespace ballcourse
