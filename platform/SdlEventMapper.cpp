/*
 * Turns SDL events into the game's input events, appending to the caller's list, so one SDL event
 * gives one input event or none. Map sorts events by kind and hands them to a step that filters
 * them. Mouse and touch share one set of pointer numbers, kept in mouseDown_ and fingers_, so a
 * press, its moves and its release carry the same number. Positions are scaled with the sizes last
 * given to SetSizes, which therefore has to run before a size change is mapped.
 */
#include "platform/SdlEventMapper.h"

#include <algorithm>

namespace plat {

void SdlEventMapper::SetSizes(int windowWidth, int windowHeight, int drawableWidth,
                              int drawableHeight) {
    // At least 1, because MousePointer divides by the window size and a size of 0 would give
    // infinite positions.
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    drawW_ = std::max(1, drawableWidth);
    drawH_ = std::max(1, drawableHeight);
}

// Reading clears the flag, so one F11 press leads to one toggle however often this is asked.
bool SdlEventMapper::TakeFullscreenRequest() {
    const bool r = fullscreenRequest_;
    fullscreenRequest_ = false;
    return r;
}

// Returns -1 for a finger that is not held. MapFinger relies on that to drop a repeated press and
// a move or release without a press.
int SdlEventMapper::PointerOf(SDL_TouchID touch, SDL_FingerID finger) const {
    for (const Finger& f : fingers_)
        if (f.touch == touch && f.finger == finger) return f.pointer;
    return -1;
}

int SdlEventMapper::FreePointer() const {
    // Pointer 0 is the mouse while its button is down; fingers take the lowest free number.
    for (int p = mouseDown_ ? 1 : 0;; ++p) {
        bool taken = false;
        for (const Finger& f : fingers_) taken = taken || f.pointer == p;
        if (!taken) return p;
    }
}

// focused_ starts true, so the focus gain a window gets as it opens adds no event.
void SdlEventMapper::FocusChange(bool focused, std::vector<InputEvent>& out) {
    // Minimising sends hidden, minimised and focus lost together: pause once.
    if (focused == focused_) return;
    focused_ = focused;
    InputEvent ev;
    ev.type = focused ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost;
    out.push_back(ev);
}

// With a 540 x 960 window and a 1080 x 1920 drawable both scales are 2: mouse (0, 0), the top
// left, becomes x = 0.5 * 2 = 1 and y = 1920 - 1 = 1919.
void SdlEventMapper::MousePointer(InputEvent::Type type, int mx, int my, std::vector<InputEvent>& out) const {
    const float sx = static_cast<float>(drawW_) / static_cast<float>(windowW_);
    const float sy = static_cast<float>(drawH_) / static_cast<float>(windowH_);
    InputEvent ev;
    ev.type = type;
    ev.pointer = 0;
    // Pixel centres, with y turned to count from the bottom edge.
    ev.x = (static_cast<float>(mx) + 0.5f) * sx;
    ev.y = static_cast<float>(drawH_) - (static_cast<float>(my) + 0.5f) * sy;
    out.push_back(ev);
}

void SdlEventMapper::FingerPointer(InputEvent::Type type, int pointer, float fx, float fy,
                                   std::vector<InputEvent>& out) const {
    InputEvent ev;
    ev.type = type;
    ev.pointer = pointer;
    // Clamped so that a touch reported slightly outside 0..1 stays on the drawable. SDL counts y
    // from the top: fy = 0.25 on a height of 960 gives 0.75 * 960 = 720.
    ev.x = std::clamp(fx, 0.0f, 1.0f) * static_cast<float>(drawW_);
    ev.y = (1.0f - std::clamp(fy, 0.0f, 1.0f)) * static_cast<float>(drawH_);
    out.push_back(ev);
}

void SdlEventMapper::MapMouse(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL echoes every touch as a mouse event too; the finger events already carry it.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (mouseDown_ || std::any_of(fingers_.begin(), fingers_.end(),
                                      [](const Finger& f) { return f.pointer == 0; }))
            break;  // pointer 0 is already held by a finger
        mouseDown_ = true;
        MousePointer(InputEvent::Type::PointerDown, e.button.x, e.button.y, out);
        break;
    case SDL_MOUSEMOTION:
        // Motion with the button up is mere hovering, which has no pointer to move.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        MousePointer(InputEvent::Type::PointerMove, e.motion.x, e.motion.y, out);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // The press was ignored if a finger held pointer 0, so its release must be ignored too, or
        // that finger's pointer would seem to lift.
        if (!mouseDown_) break;
        mouseDown_ = false;
        MousePointer(InputEvent::Type::PointerUp, e.button.x, e.button.y, out);
        break;
    default:
        break;
    }
}

void SdlEventMapper::MapFinger(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
    case SDL_FINGERDOWN: {
        if (PointerOf(e.tfinger.touchId, e.tfinger.fingerId) >= 0) break;
        const int p = FreePointer();
        // The number is kept with the finger until it lifts, so other fingers coming and going
        // don't renumber it.
        fingers_.push_back({e.tfinger.touchId, e.tfinger.fingerId, p});
        FingerPointer(InputEvent::Type::PointerDown, p, e.tfinger.x, e.tfinger.y, out);
        break;
    }
    case SDL_FINGERMOTION: {
        const int p = PointerOf(e.tfinger.touchId, e.tfinger.fingerId);
        if (p >= 0) FingerPointer(InputEvent::Type::PointerMove, p, e.tfinger.x, e.tfinger.y, out);
        break;
    }
    case SDL_FINGERUP: {
        const int p = PointerOf(e.tfinger.touchId, e.tfinger.fingerId);
        if (p < 0) break;
        // p is a copy, so the release below still carries the right number after the entry is
        // gone. The number is free for the next touch.
        std::erase_if(fingers_, [&](const Finger& f) { return f.pointer == p; });
        FingerPointer(InputEvent::Type::PointerUp, p, e.tfinger.x, e.tfinger.y, out);
        break;
    }
    default:
        break;
    }
}

void SdlEventMapper::MapKey(const SDL_KeyboardEvent& key, std::vector<InputEvent>& out) {
    // Holding the key down repeats it; without this a held Back would close one screen after
    // another.
    if (key.repeat) return;
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: {
        InputEvent ev;
        ev.type = InputEvent::Type::Back;
        out.push_back(ev);
        break;
    }
    case SDLK_F11:
        // Only noted here, as the mapper has no window to switch; the platform collects it with
        // TakeFullscreenRequest.
        fullscreenRequest_ = true;
        break;
    default:
        break;
    }
}

void SdlEventMapper::MapWindow(const SDL_WindowEvent& window, std::vector<InputEvent>& out) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        FocusChange(false, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        FocusChange(true, out);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // RESIZED comes with it for user resizes; this one also covers fullscreen.
        InputEvent ev;
        ev.type = InputEvent::Type::Resized;
        // The drawable size in pixels from SetSizes, not the event's own numbers, which are in
        // screen coordinates.
        ev.width = drawW_;
        ev.height = drawH_;
        out.push_back(ev);
        break;
    }
    default:
        break;
    }
}

void SdlEventMapper::Map(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        MapMouse(e, out);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        MapFinger(e, out);
        break;
    case SDL_KEYDOWN:
        MapKey(e.key, out);
        break;
    case SDL_QUIT: {
        InputEvent ev;
        ev.type = InputEvent::Type::Quit;
        out.push_back(ev);
        break;
    }
    // Shares focused_ with the window events, so whichever comes first makes the one pause or
    // resume.
    case SDL_APP_WILLENTERBACKGROUND:
        FocusChange(false, out);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        FocusChange(true, out);
        break;
    case SDL_WINDOWEVENT:
        MapWindow(e.window, out);
        break;
    default:
        break;
    }
}

}  // namespace plat
