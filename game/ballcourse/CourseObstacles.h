// Small behaviours of the course's chunks: trap volumes that switch movers while the launcher
// is inside, spinners, the catch volume under the course, and objects that remove or switch
// themselves off after a while (hit bursts, one-off effects).
#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace ballcourse {

class PingPongMove;

class TrapTrigger : public eng::Component {
public:
    std::vector<PingPongMove*> traps;
    void OnTriggerEnter(eng::SceneObject& other) override;
    void OnTriggerExit(eng::SceneObject& other) override;
};

// Turns about its own z axis by a fixed angle a frame.
class rotator : public eng::Component {
public:
    void Start() override;
    void Update() override;
    float turnPerFrame() const { return speed_; }

private:
    float speed_ = 0;  // degrees a frame, set when it starts
};

// Whatever falls into it is switched off (a ball goes back to its pool).
class BotFilter : public eng::Component {
public:
    void OnTriggerEnter(eng::SceneObject& other) override;
};

class DestroyThis : public eng::Component {
public:
    void Start() override;
};

class DestroyThis1 : public eng::Component {
public:
    void OnEnable() override;
    void Disable();
};

}  // namespace ballcourse
