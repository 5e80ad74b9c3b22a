// Showing only the changed parts of a frame on an X11 window (GLX_MESA_copy_sub_buffer).
// Swapping hands the X server the whole window every frame and leaves the back buffer
// undefined; copying rectangles of the back buffer to the front leaves it intact, so the
// next frame draws only what changed and the server receives only that. Used on software
// GL, where every copied pixel costs CPU; a GPU driver swaps as usual.
//
// The back buffer takes the window's size only when the drawable is swapped: never swapped,
// it keeps the size the window had, and a copy of the window's new extent reaches past it
// (the server refuses the image and Xlib's default handler ends the process). So each
// resize is followed by Refit before the next frame is drawn.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/Platform.h"

namespace plat {

class X11SubPresent {
public:
    // Empty (available() false) unless the window is on X11 and its GL has the extension
    // and draws in software. The window's GL context must be current.
    explicit X11SubPresent(SDL_Window* window);
    bool available() const { return copy_ != nullptr; }
    // Copies the rectangles (the whole window when empty) of a frame drawn at width x height
    // from the back buffer to the front. False when the server refused a copy because the
    // back buffer is not that size (the window changed again): Refit, then copy whole.
    bool Present(const std::vector<PresentRect>& rects, int width, int height) const;
    // Makes the back buffer take the window's present size at the next drawing into it. Its
    // picture is lost when the size differs; the front shows the last frame again meanwhile.
    void Refit() const;

private:
    using CopyFn = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
    CopyFn copy_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
    int shmOpcode_ = -1;  // the server's MIT-SHM request code, where it has the extension
};

// Whether a window manager will make the window fullscreen when asked (it says it handles
// _NET_WM_STATE_FULLSCREEN); true off X11. On a bare X server nobody answers the request and
// SDL takes the window for the screen's size while it keeps its own.
bool X11ManagerDoesFullscreen(SDL_Window* window);

}  // namespace plat
