// A course mover: glides an obstacle between two x values, slides it step by step
// (sideways or up and down), or runs it along a path of waypoints and back. Trap volumes and
// scene controls switch the glide and waypoint modes on and off through `moving`.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ballcourse {

class PingPongMove : public eng::Component {
public:
    float speed = 0.44f;
    bool moving = false;
    float maxX = 0, minX = 0;
    bool sliding = false;
    bool slidingY = false;
    bool wayPointer = false;
    std::vector<eng::Transform*> wayPoints;

    void Start() override;
    void Update() override;
    // Starts the slide routine (not for a waypoint mover, whose path does the moving).
    void SlideTo();
    void NoMove();
    void ReMove();
    void Move();

    int nextTarget() const { return nextTarget_; }
    bool slideSide() const { return slideSide_; }
    eng::Vec3 velocity() const { return velocity_; }

private:
    eng::Routine Slided();
    void Glide();
    void FollowPath();

    int nextTarget_ = 0;
    bool slideSide_ = false;
    bool direction_ = false;
    eng::Vec3 target_{0.0f};
    eng::Vec3 velocity_{0.0f};
};

}  // namespace ballcourse
