// The seam to the machine. The host (app/) makes one platform at start: a desktop window with
// a GL context, or a headless one (no window; an offscreen GL surface only when a screenshot
// is wanted). Everything above talks to these functions only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/InputEvent.h"

namespace plat {

// A part of the drawable in GL's pixel space (x, y from the bottom left).
struct PresentRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct PlatformConfig {
    bool headless = false;
    bool needGl = true;          // headless without a screenshot skips GL entirely
    int width = 540;             // window size in screen coordinates (portrait)
    int height = 960;
    std::string title = "stackrise";
    // Where the platform's own diagnostic lines go (the host hands it the engine's log);
    // stderr when unset.
    std::function<void(const std::string&)> log;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Host, once per frame: appends the events since the last call, in order.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Host, after drawing: shows the frame (a window swaps; headless does nothing).
    virtual void Present() = 0;
    // Renderer: true when the window shows a frame by copying the changed parts of its back
    // buffer instead of swapping, so the back buffer keeps its picture from frame to frame.
    virtual bool KeepsBackBuffer() const { return false; }
    // Renderer, after drawing into such a back buffer: the next Present shows only these
    // parts of it (empty: all of it). Without a call before a Present, all of it.
    virtual void SetPresentRegion(const std::vector<PresentRect>& rects) { (void)rects; }
    // Renderer, with such a back buffer: false when it lost its picture since the last
    // Present (the window changed size), so the next frame must be copied onto it whole.
    virtual bool BackBufferHoldsFrame() const { return true; }
    // Renderer: drawable size in true pixels (high-DPI aware).
    virtual int DrawableWidth() const = 0;
    virtual int DrawableHeight() const = 0;
    // Renderer: whether a GL context is current (false in plain headless runs).
    virtual bool HasGl() const = 0;
    // Renderer, when binding GL: loads a GL entry point by name.
    virtual void* GetGlProc(const char* name) const = 0;
    // Renderer: the framebuffer to draw into (0 for a window; an offscreen FBO headless).
    virtual unsigned int FramebufferId() const = 0;
    // Host: seconds from a monotonic clock.
    virtual double Now() const = 0;
    // Host: sleeps to pace frames.
    virtual void Sleep(double seconds) = 0;
    // Host, on a still screen: sleeps until an event is waiting or the time is up, whichever
    // comes first. The event stays queued for the next PollEvents.
    virtual void WaitForEvent(double seconds) { Sleep(seconds); }
    // Host, F11: toggles fullscreen.
    virtual void ToggleFullscreen() = 0;
    // Games: the system's preferred language as an ISO 639-1 code ("en", "tr", ...).
    virtual std::string SystemLanguage() const = 0;
    // Games: opens a web or store address with the system's opener (never a shell).
    // Returns false when it could not; headless only logs it.
    virtual bool OpenUrl(const std::string& url) = 0;
};

// Makes the platform; throws std::runtime_error with a clear message when it cannot.
std::unique_ptr<Platform> CreatePlatform(const PlatformConfig& config);

}  // namespace plat
