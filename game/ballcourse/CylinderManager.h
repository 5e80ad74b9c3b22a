// The cylinder the player throws with a swipe, and the slot that keeps one cylinder on the
// course: GameManager owns a CylinderSlot and throws the cylinder it holds.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"

namespace eng {
class Rigidbody;
}

namespace ballcourse {

// It waits on the road weightless, so it stands still until thrown or struck; from then on it
// falls and tumbles as any body does.
class CylinderManager : public eng::Component {
public:
    eng::Rigidbody* rbody = nullptr;
    float power = 500;
    float radius = 15;
    float ExpPower = 20;
    bool collided = false;

    void Start() override;
    void OnCollisionEnter(eng::SceneObject& other) override;
    // GameManager's swipe, with a direction in the ground plane (zero for a tap).
    void LaunchBall(eng::Vec3 dd);
};

inline constexpr double kCylinderReplaceDelay = 2;

// The current cylinder and its one pending replacement. Every release throws the cylinder;
// a release before the replacement came moves that one replacement later instead of queuing
// another, so the course never holds more than one cylinder.
class CylinderSlot {
public:
    eng::ObjectTemplate cylinderPref;
    eng::Vec3 place{0.0f, 0.2f, 12.0f};
    eng::SceneObject* Cylinder = nullptr;
    CylinderManager* cm = nullptr;

    // Places a fresh cylinder, removing the one before.
    void InstantiateCm(eng::Scene& scene);
    // After a throw: the replacement is scheduled on owner, kCylinderReplaceDelay from now.
    void ReplaceLater(eng::Component& owner);
};

}  // namespace ballcourse
