#include "platform/X11SubPresent.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <cstring>
#include <string_view>

namespace plat {

namespace {

bool HasWord(const char* list, std::string_view word) {
    if (!list) return false;
    std::string_view all(list);
    for (std::size_t at = 0; (at = all.find(word, at)) != std::string_view::npos; at += word.size()) {
        const bool starts = at == 0 || all[at - 1] == ' ';
        const bool ends = at + word.size() == all.size() || all[at + word.size()] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// A software rasteriser pays for every pixel it hands on; a GPU does not, and swaps tear-free.
bool SoftwareGl() {
    constexpr unsigned int kRenderer = 0x1F01;  // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get ? reinterpret_cast<const char*>(get(kRenderer)) : nullptr;
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software");
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib has one error handler per process: while a copy runs, a refused image put (GL puts the
// back buffer with XShmPutImage or XPutImage) is noted instead of ending the game; any other
// error goes on to the handler that was there before.
constexpr unsigned char kShmPutImage = 3;  // X_ShmPutImage
constexpr unsigned char kPutImage = 72;    // X_PutImage
int g_shmOpcode = -1;
bool g_refused = false;
XErrorHandler g_before = nullptr;

int NoteRefusedPut(Display* display, XErrorEvent* e) {
    const bool put = e->request_code == kPutImage ||
                     (g_shmOpcode >= 0 && e->request_code == g_shmOpcode && e->minor_code == kShmPutImage);
    if (put) {
        g_refused = true;
        return 0;
    }
    return g_before ? g_before(display, e) : 0;
}
#endif

}  // namespace

X11SubPresent::X11SubPresent(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (const char* env = SDL_getenv("STACKRISE_SWAP_PRESENT"); env && *env && std::strcmp(env, "0") != 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using QueryExtensions = const char* (*)(Display*, int);
    const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!query || !HasWord(query(info.info.x11.display, DefaultScreen(info.info.x11.display)), "GLX_MESA_copy_sub_buffer"))
        return;
    if (!SoftwareGl()) return;
    copy_ = reinterpret_cast<CopyFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    window_ = window;
    display_ = info.info.x11.display;
    drawable_ = info.info.x11.window;
    int event = 0, error = 0;
    if (!XQueryExtension(info.info.x11.display, "MIT-SHM", &shmOpcode_, &event, &error)) shmOpcode_ = -1;
#else
    (void)window;
#endif
}

bool X11SubPresent::Present(const std::vector<PresentRect>& rects, int width, int height) const {
    if (!copy_) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = static_cast<Display*>(display_);
    g_shmOpcode = shmOpcode_;
    g_refused = false;
    g_before = XSetErrorHandler(NoteRefusedPut);
#endif
    if (rects.empty()) copy_(display_, drawable_, 0, 0, width, height);
    else
        for (const PresentRect& r : rects) copy_(display_, drawable_, r.x, r.y, r.w, r.h);
#if defined(SDL_VIDEO_DRIVER_X11)
    // The copies are plain requests: unsent they would wait in the connection's buffer until
    // the next event poll. Waiting until the server has taken them also keeps frames from
    // queueing up ahead of what it shows, and brings any refusal in while it is noted.
    XSync(display, False);
    XSetErrorHandler(g_before);
    g_before = nullptr;
    return !g_refused;
#else
    (void)width, (void)height;
    return true;
#endif
}

bool X11ManagerDoesFullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool found = false;
    for (unsigned long i = 0; data && format == 32 && i < count; ++i)
        found = found || reinterpret_cast<const Atom*>(data)[i] == fullscreen;
    if (data) XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

void X11SubPresent::Refit() const {
    // A swap is what makes GL read the window's size again: it puts the back buffer, which
    // holds the last frame shown, whole at its own size, so the front shows nothing new.
    if (copy_) SDL_GL_SwapWindow(window_);
}

}  // namespace plat
