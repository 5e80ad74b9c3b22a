// Showing only the changed parts of a frame on an X11 window (GLX_MESA_copy_sub_buffer).
// Swapping hands the X server the whole window every frame and leaves the back buffer
// undefined; copying rectangles of the back buffer to the front leaves it intact, so the
// next frame draws only what changed and the server receives only that. Used on software
// GL, where every copied pixel costs CPU; a GPU driver swaps as usual.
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
    // Copies the rectangles (the whole window when empty) from the back buffer to the front.
    void Present(const std::vector<PresentRect>& rects, int width, int height) const;

private:
    using CopyFn = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
    CopyFn copy_ = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
};

}  // namespace plat
