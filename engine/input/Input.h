// Pointer and back-key state of the current frame, built from the platform's events at the
// frame's start. Positions are in window pixels with the origin at the bottom-left corner.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "platform/InputEvent.h"

namespace eng {

class Input {
public:
    // Step 1 of a frame: the events that arrived since the last frame, in order.
    void BeginFrame(const std::vector<plat::InputEvent>& events);

    bool PointerWentDown() const { return wentDown_; }   // first touch went down this frame
    bool PointerHeld() const { return held_; }           // first touch is down now
    bool PointerWentUp() const { return wentUp_; }       // first touch lifted this frame
    Vec2 PointerPosition() const { return position_; }
    bool BackPressed() const { return back_; }
    // This frame's events, for the pointer dispatch that keeps their order.
    const std::vector<plat::InputEvent>& events() const { return events_; }

    int screenWidth = 540;
    int screenHeight = 960;

private:
    std::vector<plat::InputEvent> events_;
    Vec2 position_{0.0f};
    bool wentDown_ = false, held_ = false, wentUp_ = false, back_ = false;
};

}  // namespace eng
