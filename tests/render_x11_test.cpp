// On an X11 window drawn in software the platform shows a frame by copying only its changed
// parts from the back buffer, which then keeps its picture. What the X server holds (what a
// player sees) must still be, frame after frame, what a whole redraw draws. A private Xvfb
// server stands in for the desktop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/AutoPlayer.h"
#include "platform/Platform.h"
#include "support/PrivateXServer.h"
#include "support/ReturningPlayer.h"
#include "support/TestAssets.h"

// Last: Xlib's macros (None, Bool, Always…) would clash with the game's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

// The least of a window manager, on a connection and thread of its own (the game waits for
// its window to be mapped): it maps and configures windows as asked and switches them to and
// from fullscreen as a desktop does for F11, by the _NET_WM_STATE message.
class TinyWindowManager {
public:
    explicit TinyWindowManager(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        if (!x_) return;
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(x_, False);
        state_ = XInternAtom(x_, "_NET_WM_STATE", False);
        fullscreen_ = XInternAtom(x_, "_NET_WM_STATE_FULLSCREEN", False);
        const Atom handled[] = {state_, fullscreen_};
        XChangeProperty(x_, DefaultRootWindow(x_), XInternAtom(x_, "_NET_SUPPORTED", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(handled), 2);
        thread_ = std::thread([this] { Run(); });
    }
    ~TinyWindowManager() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (x_) XCloseDisplay(x_);
    }

private:
    void Run() {
        while (!stop_) {
            if (!XPending(x_)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type == MapRequest) {
                XMapWindow(x_, e.xmaprequest.window);
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                XWindowChanges c{};
                c.x = r.x, c.y = r.y, c.width = r.width, c.height = r.height;
                XConfigureWindow(x_, r.window, static_cast<unsigned>(r.value_mask) & (CWX | CWY | CWWidth | CWHeight), &c);
            } else if (e.type == ClientMessage && e.xclient.message_type == state_ &&
                       static_cast<Atom>(e.xclient.data.l[1]) == fullscreen_) {
                const Window w = e.xclient.window;
                const long action = e.xclient.data.l[0];  // remove, add, toggle
                const bool want = action == 1 || (action == 2 && !full_);
                if (want && !full_) {
                    XWindowAttributes a;
                    XGetWindowAttributes(x_, w, &a);
                    saved_[0] = a.x, saved_[1] = a.y, saved_[2] = a.width, saved_[3] = a.height;
                    XMoveResizeWindow(x_, w, 0, 0, static_cast<unsigned>(DisplayWidth(x_, DefaultScreen(x_))),
                                      static_cast<unsigned>(DisplayHeight(x_, DefaultScreen(x_))));
                    XChangeProperty(x_, w, state_, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&fullscreen_), 1);
                } else if (!want && full_) {
                    XMoveResizeWindow(x_, w, saved_[0], saved_[1], static_cast<unsigned>(saved_[2]),
                                      static_cast<unsigned>(saved_[3]));
                    XChangeProperty(x_, w, state_, XA_ATOM, 32, PropModeReplace, nullptr, 0);
                }
                full_ = want;
            }
            XFlush(x_);
        }
    }

    Display* x_;
    Atom state_ = 0, fullscreen_ = 0;
    bool full_ = false;
    int saved_[4] = {};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The one viewable top-level window of the private server (the game's).
Window ShownWindow(Display* x) {
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &count) || count == 0) return 0;
    Window shown = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
            shown = children[i];
    }
    XFree(children);
    return shown;
}

// The game's window as the server holds it: RGBA, top row first.
std::vector<std::uint8_t> ServerPixels(Display* x, int& w, int& h) {
    XSync(x, False);
    std::vector<std::uint8_t> rgba;
    const Window shown = ShownWindow(x);
    XWindowAttributes a;
    if (!shown || !XGetWindowAttributes(x, shown, &a)) return rgba;
    w = a.width;
    h = a.height;
    // Only a window wholly on the screen can be read back (the manager may still be moving it).
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(x, shown, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    if (rx < 0 || ry < 0 || rx + w > DisplayWidth(x, DefaultScreen(x)) || ry + h > DisplayHeight(x, DefaultScreen(x))) {
        return rgba;
    }
    XImage* image = XGetImage(x, shown, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return rgba;
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) {
            const unsigned long p = XGetPixel(image, xx, y);
            std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * w + xx) * 4];
            o[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
            o[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
            o[2] = static_cast<std::uint8_t>(p & 0xff);
            o[3] = 255;
        }
    XDestroyImage(image);
    return rgba;
}

// Covers the game's window with a white one and takes it away again: the server then asks
// the game to draw the uncovered part anew.
void CoverAndUncover(Display* x) {
    const Window shown = ShownWindow(x);
    XWindowAttributes a;
    if (!shown || !XGetWindowAttributes(x, shown, &a)) return;
    XSetWindowAttributes over{};
    over.override_redirect = True;
    over.background_pixel = WhitePixel(x, DefaultScreen(x));
    const Window cover = XCreateWindow(x, DefaultRootWindow(x), a.x, a.y, static_cast<unsigned>(a.width),
                                       static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &over);
    XMapRaised(x, cover);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XDestroyWindow(x, cover);
    XSync(x, False);
}

// Asks for the game's window at the corner and this size (so that the server can read all
// of it back), as a user's resize does, and waits until the manager has made it so.
void MoveResize(Display* x, int w, int h) {
    const Window shown = ShownWindow(x);
    XMoveResizeWindow(x, shown, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XWindowAttributes a{};
    for (int i = 0; i < 200; ++i) {
        XSync(x, False);
        if (XGetWindowAttributes(x, shown, &a) && a.x == 0 && a.y == 0 && a.width == w && a.height == h) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What happens to the window while the game plays, at a frame: a resize as a window
// manager does it (again to w2 x h2 while the frame is drawn, when given), F11, a window
// passing over it, or an edge dragged to w x h and back before the frame, out again while it
// is drawn and back once it is shown (the game sees its size unchanged).
struct WindowChange {
    int frame;
    enum { Resize, Fullscreen, Cover, Drag } what;
    int w = 0, h = 0, w2 = 0, h2 = 0;
};

// The game's window on a private X server, with a window manager or none.
class RenderX11 : public ::testing::Test {
protected:
    void Open(bool withManager) {
        if (!server_.running()) GTEST_SKIP() << "Xvfb could not be started";
        const char* before = std::getenv("DISPLAY");
        oldDisplay_ = before ? before : "";
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        x = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(x, nullptr);
        if (withManager) manager_ = std::make_unique<TinyWindowManager>(server_.display());
        try {
            plat::PlatformConfig config;
            config.headless = false;
            platform = plat::CreatePlatform(config);
            renderer = std::make_unique<eng::Renderer>(*platform, eng::BakeAtlasInBackground(engine.content()));
        } catch (const std::exception& e) {
            FAIL() << "cannot open a window on " << server_.display() << ": " << e.what();
        }
        EXPECT_TRUE(platform->KeepsBackBuffer()) << "software GL on X11 presents parts of a kept back buffer";
        engine.LoadSceneNow("Stackrise");
    }
    void TearDown() override {
        renderer.reset();
        platform.reset();
        manager_.reset();
        if (x) XCloseDisplay(x);
        unsetenv("SDL_VIDEODRIVER");
        if (oldDisplay_.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", oldDisplay_.c_str(), 1);
    }
    // What the server shows against expected (w x h); false when the window is not at that
    // size (yet) or not wholly on the screen.
    bool ServerShows(const std::vector<std::uint8_t>& expected, int w, int h, const std::string& when) {
        int sw = 0, sh = 0;
        const std::vector<std::uint8_t> shown = ServerPixels(x, sw, sh);
        if (shown.empty() || sw != w || sh != h || shown.size() != expected.size()) return false;
        std::size_t differing = 0;
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == expected[i]) continue;
            ++differing;
            const int px = static_cast<int>(i / 4 % static_cast<std::size_t>(w)), py = static_cast<int>(i / 4 / static_cast<std::size_t>(w));
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
        EXPECT_EQ(differing, 0u) << when << ", at " << w << " x " << h << ": the window shows something else, in ("
                                 << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ") from the top left";
        return true;
    }
    // One frame as the host runs it: events, a step, drawing and, when drawn, presenting.
    void Frame() {
        events_.clear();
        platform->PollEvents(events_);
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (renderer->lastFrameDrawn()) platform->Present();
    }

    PrivateXServer server_;
    std::string oldDisplay_;
    Display* x = nullptr;
    std::unique_ptr<TinyWindowManager> manager_;
    ReturningPlayer returning;
    eng::Engine& engine = returning.engine;
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    std::vector<plat::InputEvent> events_;
};

TEST_F(RenderX11, PartsPresentedFromAKeptBackBufferShowWhatAWholeRedrawShows) {
    Open(true);
    if (IsSkipped() || HasFatalFailure()) return;
    stackrise::AutoPlayerOptions options;
    options.thinkFrames = 20;
    stackrise::AutoPlayer player(engine, options);

    // Larger, narrower, smaller than the start, fullscreen and back, covered, larger and then
    // smaller within a frame, back to the start, and dragged about it.
    const std::vector<WindowChange> changes = {
        {70, WindowChange::Resize, 1280, 720},          {110, WindowChange::Resize, 600, 1000},
        {150, WindowChange::Resize, 360, 640},          {190, WindowChange::Fullscreen},
        {230, WindowChange::Fullscreen},                {270, WindowChange::Cover},
        {290, WindowChange::Resize, 700, 1000, 420, 700}, {320, WindowChange::Resize, 540, 960},
        {340, WindowChange::Drag, 620, 1040},
    };
    std::size_t next = 0;
    int sinceChange = 1000;
    int partial = 0, compared = 0;
    std::vector<int> comparedAfter(changes.size(), 0);  // frames looked at just after each change
    std::vector<std::uint8_t> expected;
    int w = 0, h = 0;
    const auto compare = [&](int frame, const char* when) {
        return ServerShows(expected, w, h, "frame " + std::to_string(frame) + ", " + when);
    };
    std::vector<plat::InputEvent> events;
    for (int frame = 0; frame < 380 && !HasFatalFailure(); ++frame) {
        if (next < changes.size() && changes[next].frame == frame) {
            const WindowChange& c = changes[next++];
            sinceChange = 0;
            if (c.what == WindowChange::Resize) {
                MoveResize(x, c.w, c.h);
            } else if (c.what == WindowChange::Drag) {
                MoveResize(x, c.w, c.h);
                MoveResize(x, platform->DrawableWidth(), platform->DrawableHeight());
            } else if (c.what == WindowChange::Fullscreen) {
                platform->ToggleFullscreen();
            } else {
                // Nothing is drawn in between: the window must show the last frame again of
                // itself, as it must on a still screen.
                CoverAndUncover(x);
                for (int i = 0; i < 5; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
                    events.clear();
                    platform->PollEvents(events);
                }
                ASSERT_TRUE(renderer->ReadPixels(expected, w, h));
                if (compare(frame, "uncovered")) ++compared, ++comparedAfter[next - 1];
            }
        }
        events.clear();
        platform->PollEvents(events);
        // Dragging a window's edge: it has changed again before this frame reaches it.
        const WindowChange* dragged = sinceChange == 0 ? &changes[next - 1] : nullptr;
        const int keptW = platform->DrawableWidth(), keptH = platform->DrawableHeight();
        if (dragged && dragged->w2 > 0) MoveResize(x, dragged->w2, dragged->h2);
        if (dragged && dragged->what == WindowChange::Drag) MoveResize(x, dragged->w, dragged->h);
        player.BeforeFrame();
        engine.StepFrame();
        // The dragged frame is drawn whatever the game does, as when something moves.
        if (dragged && dragged->what == WindowChange::Drag) renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        ++sinceChange;
        if (renderer->lastFrameDrawn()) platform->Present();
        if (dragged && dragged->what == WindowChange::Drag) {
            // This frame was shown at a size the window had no more: the next ones must be right.
            MoveResize(x, keptW, keptH);
            continue;
        }
        if (!renderer->lastFrameDrawn() && sinceChange > 3) continue;
        const bool afterChange = sinceChange <= 3;
        if (!afterChange) {
            if (renderer->lastFilledPixels() >= static_cast<long>(platform->DrawableWidth()) * platform->DrawableHeight()) continue;
            if (++partial % 8 != 1) continue;  // reading the server back is slow
        }
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        ASSERT_TRUE(renderer->ReadPixels(expected, w, h));
        if (compare(frame, "against a whole redraw")) {
            ++compared;
            if (afterChange) ++comparedAfter[next - 1];
        }
        platform->Present();
    }
    EXPECT_GT(partial, 20) << "a window in play draws most frames in part";
    EXPECT_GT(compared, 8);
    EXPECT_EQ(next, changes.size()) << "every change of the window was made";
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_GT(comparedAfter[i], 0) << "the window just after the change at frame " << changes[i].frame << " was looked at";
}

// With no window manager to ask, F11 still gives a window over the whole screen, drawn at
// that size, and F11 again the window as it was.
TEST_F(RenderX11, FullscreenWithoutAWindowManagerCoversTheScreen) {
    Open(false);
    if (IsSkipped() || HasFatalFailure()) return;
    const int screenW = DisplayWidth(x, DefaultScreen(x)), screenH = DisplayHeight(x, DefaultScreen(x));
    const int startW = platform->DrawableWidth(), startH = platform->DrawableHeight();
    std::vector<std::uint8_t> expected;
    int w = 0, h = 0;
    const auto showsWhole = [&](const char* when) {
        for (int i = 0; i < 10; ++i) Frame();
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        EXPECT_TRUE(renderer->ReadPixels(expected, w, h));
        return ServerShows(expected, w, h, when);
    };
    EXPECT_TRUE(showsWhole("before"));
    platform->ToggleFullscreen();
    EXPECT_TRUE(showsWhole("fullscreen")) << "the window is " << w << " x " << h << " as the game draws it";
    EXPECT_EQ(w, screenW);
    EXPECT_EQ(h, screenH);
    platform->ToggleFullscreen();
    EXPECT_TRUE(showsWhole("back from fullscreen"));
    EXPECT_EQ(w, startW);
    EXPECT_EQ(h, startH);
}

}  // namespace
