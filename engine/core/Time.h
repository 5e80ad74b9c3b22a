// Frame time and time since start, as the engine's frame advances them.
#pragma once

namespace eng {

struct Time {
    float deltaTime = 0;   // seconds of the frame being run
    double time = 0;       // seconds since the engine started, at this frame
    int frameCount = 0;    // frames started so far (the first frame is 1)
    double realSinceStart = 0;
};

}  // namespace eng
