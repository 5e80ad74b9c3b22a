// A board cube's slide along one axis of the board to a new row or column, straight and at a
// steady speed, ending exactly on the slot. The puzzles' cubes (CubeMan, CubeManB) run it as
// their named move routines; each game gives its own speed, arrival distance and pacing.
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {
class Component;
}

namespace straightmove {

// Straight toward the target by at most maxStep, never past it.
eng::Vec3 MoveTowards(const eng::Vec3& from, const eng::Vec3& to, float maxStep);

struct AxisMove {
    int axis = 2;            // 0 = x (columns), 2 = z (rows)
    float direction = -1;    // -1 heads for smaller values
    float speed = 7;         // world units a second
    float arrive = 0.1f;     // this close (along the axis) counts as there
    double delay = 0.1;      // before the slide starts
    bool endOfFrame = false; // step after the frame is drawn instead of at the next frame's start
};

// Moves owner's object to slot[axis] (read after the delay, so a later order still counts),
// with target set to where it ends and moving true until it gets there. The arrival test
// comes before each step, so a cube already there ends at once.
eng::Routine MoveAlongAxis(eng::Component& owner, eng::Vec3& target, bool& moving, const int& slot, AxisMove how);

}  // namespace straightmove
