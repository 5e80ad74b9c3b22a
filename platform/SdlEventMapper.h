// Turns SDL's events into our input events: the mouse's left button and fingers become
// pointers with positions in drawable pixels (origin bottom-left), the back keys become Back,
// window focus changes become FocusLost / FocusGained. The desktop platform feeds it every
// SDL event; it holds only the state the mapping needs, so tests drive it with made-up events.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/InputEvent.h"

namespace plat {

class SdlEventMapper {
public:
    // The platform, at start and before passing on a size change: window size in screen
    // coordinates and drawable size in pixels (they differ on high-DPI screens).
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Appends the input events one SDL event stands for (often none).
    void Map(const SDL_Event& e, std::vector<InputEvent>& out);

    // True once after F11 went down: the platform toggles fullscreen.
    bool TakeFullscreenRequest();

    bool mouseDown() const { return mouseDown_; }

private:
    struct Finger {
        SDL_TouchID touch;
        SDL_FingerID finger;
        int pointer;
    };
    int PointerOf(SDL_TouchID touch, SDL_FingerID finger) const;
    int FreePointer() const;
    void FocusChange(bool focused, std::vector<InputEvent>& out);
    // Map's steps, by the kind of event.
    void MapMouse(const SDL_Event& e, std::vector<InputEvent>& out);
    void MapFinger(const SDL_Event& e, std::vector<InputEvent>& out);
    void MapKey(const SDL_KeyboardEvent& key, std::vector<InputEvent>& out);
    void MapWindow(const SDL_WindowEvent& window, std::vector<InputEvent>& out);
    // A pointer event at a mouse position (window coordinates) or a finger's (0..1 of the window).
    void MousePointer(InputEvent::Type type, int mx, int my, std::vector<InputEvent>& out) const;
    void FingerPointer(InputEvent::Type type, int pointer, float fx, float fy, std::vector<InputEvent>& out) const;

    int windowW_ = 540, windowH_ = 960;
    int drawW_ = 540, drawH_ = 960;
    bool mouseDown_ = false;
    bool focused_ = true;
    bool fullscreenRequest_ = false;
    std::vector<Finger> fingers_;
};

}  // namespace plat
