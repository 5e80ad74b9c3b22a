/*
 * Folds the frame's events, in order, into one snapshot. The went-down, went-up and back flags
 * start afresh each frame, while the held state, position and screen size carry over. A tap that
 * starts and ends within one frame leaves both edge flags true and held_ false.
 */
#include "engine/input/Input.h"

namespace eng {

void Input::BeginFrame(const std::vector<plat::InputEvent>& events) {
    events_.assign(events.begin(), events.end());
    wentDown_ = wentUp_ = back_ = false;
    using T = plat::InputEvent::Type;
    for (const auto& e : events_) {
        switch (e.type) {
            case T::PointerDown:
                if (e.pointer != 0) break;
                wentDown_ = held_ = true;
                position_ = Vec2(e.x, e.y);
                break;
            case T::PointerMove:
                if (e.pointer == 0) position_ = Vec2(e.x, e.y);
                break;
            case T::PointerUp:
                if (e.pointer != 0) break;
                wentUp_ = true;
                held_ = false;
                position_ = Vec2(e.x, e.y);
                break;
            case T::Back: back_ = true; break;
            case T::Resized:
                // An empty size is ignored and the last usable one stays.
                if (e.width > 0 && e.height > 0) {
                    screenWidth = e.width;
                    screenHeight = e.height;
                }
                break;
            default: break;
        }
    }
}

}  // namespace eng
