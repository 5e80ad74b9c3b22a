// A tutorial hand's pointing loop. While shown, the hand eases from where it rests toward the
// cube it points at, presses there (a small dip in scale), eases back and waits a moment, over
// and over. It rests wherever it stands when shown; when the game places it somewhere else
// meanwhile (the tutorial moves one hand between its steps), the loop follows it there.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class HandMove : public eng::Component {
public:
    // (scene) From the rest point to the cube the fingertip presses, in world units.
    eng::Vec3 toward{0.0f, 0.0f, 0.0f};
    float period = 1.4f;      // (scene) seconds of one loop
    float pressScale = 0.86f;  // (scene) the hand's scale at the bottom of the press

    void Start() override {}
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    bool Resting() const override { return !running_; }

    // Where in the loop the hand is at t seconds after it was shown: the share of the way
    // toward the cube (0 at rest, 1 at the cube) and the scale factor of the press.
    struct Pose {
        float reach = 0;
        float scale = 1;
    };
    Pose PoseAt(float t) const;

private:
    void Apply(const Pose& pose);

    eng::Vec3 rest_{0.0f};
    eng::Vec3 placed_{0.0f};  // where the loop last put the hand
    eng::Vec2 baseUiScale_{1.0f, 1.0f};
    eng::Vec3 baseScale_{1.0f};
    float t_ = 0;
    bool running_ = false;
};
