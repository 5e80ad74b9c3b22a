// Input as data: what the platform reports each frame, drained by the engine at the frame's start.
// Positions are in window pixels with the origin at the bottom-left corner.
#pragma once
#include <cstdint>

namespace plat {

struct InputEvent {
    enum class Type : std::uint8_t {
        PointerDown,   // a finger (or the mouse's left button) touched
        PointerMove,   // a held finger slid
        PointerUp,     // a finger lifted
        Back,          // Escape, Backspace, the Android back key
        Quit,          // the window was closed
        FocusLost,     // hidden, minimised or no longer focused: pause
        FocusGained,   // back in front: resume
        Resized,       // width and height hold the new drawable size in pixels
    };
    Type type = Type::PointerMove;
    int pointer = 0;  // 0 is the mouse and the first finger
    float x = 0, y = 0;
    int width = 0, height = 0;
};

}  // namespace plat
