// A ball fired by BallLauncher: retired 1.8 s after it leaves, or shortly after its first
// contact with a target, which also shows a burst. Removals belong to one flight only, so a
// ball recycled and fired again is never retired or removed by its previous flight's calls.
#pragma once
#include "engine/core/Component.h"

namespace eng {
class Rigidbody;
}

namespace ballcourse {

class BallLauncher;

class BallScript : public eng::Component {
public:
    BallLauncher* bl = nullptr;   // set by the launcher when it makes the ball
    eng::Rigidbody* rb = nullptr;
    float radius = 5;
    float power = 10;
    bool collided = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(eng::SceneObject& other) override;
    // Stops the ball and puts it back in the pool; by delayed call only.
    void Destr();
    // A counting target took this ball: it is marked and removed from the scene after the
    // delay, unless it has left this flight by then.
    void Counted(double removeAfter);

private:
    void Burst();
};

}  // namespace ballcourse
