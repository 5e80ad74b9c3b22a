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
    // Whether the current touch (down now, or lifted this frame) began on a UI control. Code
    // that reads the raw touch (a ray into the world, a stroke on a board) ignores such a
    // touch, so a tap on a button never acts on the world beneath it. Answered by the pointer
    // dispatch as it routes the press (step 2 of the frame), so every Update() sees it.
    bool PointerBeganOnControl() const { return beganOnControl_; }
    // The pointer dispatch only.
    void SetPointerBeganOnControl(bool onControl) { beganOnControl_ = onControl; }
    // This frame's events, for the pointer dispatch that keeps their order.
    const std::vector<plat::InputEvent>& events() const { return events_; }

    // What carries over from one scene to the next: a replay that starts at a scene load
    // starts from it.
    struct Carried {
        Vec2 position{0.0f};
        bool held = false;
        bool beganOnControl = false;
    };
    Carried carried() const { return {position_, held_, beganOnControl_}; }
    void SetCarried(const Carried& c) {
        position_ = c.position;
        held_ = c.held;
        beganOnControl_ = c.beganOnControl;
    }

    int screenWidth = 540;
    int screenHeight = 960;

private:
    std::vector<plat::InputEvent> events_;
    Vec2 position_{0.0f};
    bool wentDown_ = false, held_ = false, wentUp_ = false, back_ = false;
    bool beganOnControl_ = false;
};

}  // namespace eng
