// The camera controller of the block-shape puzzle: the day and night background colours and
// the short camera shake of a missed trace or a combo. ShapeChecker owns it through `mc`.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
class SoundSource;
class Transform;
}  // namespace eng

class MainCam : public eng::Component {
public:
    eng::Camera* cam = nullptr;       // (scene)
    eng::Transform* tra = nullptr;    // the camera's transform, taken at start
    eng::Vec3 OriginalPos{0.0f};
    eng::Quat OriginalRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool isShakeRunning = false;
    float shakeIntensity = 0.05f;
    float shakeDecay = 0.01f;
    bool shakePosition = true;
    bool shakeRotation = false;
    int shakeMultiplayer = 0;
    eng::SoundSource* ShakeSound = nullptr;  // (scene)

    static constexpr eng::Color kDayColor = eng::Color::Rgb255(231, 239, 243);
    static constexpr eng::Color kNightColor = eng::Color::Rgb255(15, 88, 147);

    void Start() override;

    void dayColor();
    void nightColor();
    // Combo shake: no sound, strength capped at 4.
    void DoSlientShake(int mp);
    // Missed trace: strength capped at 5, with the shake sound.
    void DoShake(int multiplier);
    eng::Routine ProcessShake();

private:
    eng::Transform* Tra();
};
