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
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/AutoPlayer.h"
#include "platform/Platform.h"
#include "support/ReturningPlayer.h"
#include "support/TestAssets.h"

// Last: Xlib's macros (None, Bool, Always…) would clash with the game's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Owns one Xvfb child process: the constructor tries display numbers until a server answers, and
// the destructor ends it. A positive pid_ means a server is up, and a failed start leaves -1,
// which callers must check through running() before using display().
class PrivateXServer {
public:
    PrivateXServer() {
        // Starting from the process id keeps test processes running side by side apart: pid 1234
        // gives 90 + 34 = 124. The loop ends at the first live server or at 199.
        for (int n = 90 + static_cast<int>(getpid() % 50); n < 200 && pid_ <= 0; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat st {};
            // Either a socket or a lock file marks the number as taken.
            if (stat(socket.c_str(), &st) == 0 || access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            display_ = ":" + std::to_string(n);
            pid_ = fork();
            if (pid_ == 0) {
                // The screen must hold the whole 540 by 960 window, because XGetImage fails on a
                // viewable window that reaches past the screen. Depth 24 gives the pixel layout
                // ServerPixels unpacks.
                execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "800x1100x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                // Reached only if exec fails; _exit keeps the child from running the parent's exit
                // handlers or flushing its copied buffers.
                _exit(127);
            }
            // The socket appearing is the sign of readiness, awaited for up to 100 × 50 ms = 5 s.
            for (int i = 0; i < 100 && stat(socket.c_str(), &st) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Stop sets pid_ back to -1, so the loop moves on to the next number.
            if (stat(socket.c_str(), &st) != 0) Stop();
        }
    }
    ~PrivateXServer() { Stop(); }
    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the child, so no zombie stays behind.
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

// The one top-level window of the private server, as the server holds it: RGBA, top row first.
std::vector<std::uint8_t> ServerPixels(Display* x, int& w, int& h) {
    XSync(x, False);
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<std::uint8_t> rgba;
    // An empty result means no picture could be read; w and h are set only once a viewable window
    // is found.
    if (!XQueryTree(x, root, &root, &parent, &children, &count) || count == 0) return rgba;
    Window shown = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Children come bottom to top, so the topmost viewable one wins.
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) shown = children[i];
    }
    XFree(children);
    XWindowAttributes a;
    if (!shown || !XGetWindowAttributes(x, shown, &a)) return rgba;
    w = a.width;
    h = a.height;
    XImage* image = XGetImage(x, shown, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return rgba;
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx) {
            // A pixel is packed as 0xRRGGBB: 0x336699 becomes 0x33, 0x66, 0x99. Alpha is set to
            // 255 to match the four-byte layout of ReadPixels.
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

TEST(RenderX11, PartsPresentedFromAKeptBackBufferShowWhatAWholeRedrawShows) {
    // Declared first so that it is destroyed last, after the window and the connections to it are
    // gone.
    PrivateXServer server;
    if (!server.running()) GTEST_SKIP() << "Xvfb could not be started";
    const char* before = std::getenv("DISPLAY");
    const std::string oldDisplay = before ? before : "";
    const auto restore = [&] {
        unsetenv("SDL_VIDEODRIVER");
        if (oldDisplay.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", oldDisplay.c_str(), 1);
    };
    // Both variables must be set before CreatePlatform, which opens the window on the display they
    // name.
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // A second connection, apart from the platform's own, reads the picture from the server's
    // side.
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);

    ReturningPlayer returning;
    eng::Engine& engine = returning.engine;
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        plat::PlatformConfig config;
        config.headless = false;
        platform = plat::CreatePlatform(config);
        renderer = std::make_unique<eng::Renderer>(*platform, eng::BakeAtlasInBackground(engine.content()));
    } catch (const std::exception& e) {
        restore();
        XCloseDisplay(x);
        FAIL() << "cannot open a window on " << server.display() << ": " << e.what();
    }
    EXPECT_TRUE(platform->KeepsBackBuffer()) << "software GL on X11 presents parts of a kept back buffer";
    engine.LoadSceneNow("Stackrise");
    stackrise::AutoPlayerOptions options;
    options.thinkFrames = 20;
    stackrise::AutoPlayer player(engine, options);

    const long whole = 540L * 960L;
    int partial = 0, compared = 0;
    std::vector<std::uint8_t> redrawn;
    int w = 0, h = 0, sw = 0, sh = 0;
    std::vector<plat::InputEvent> events;
    for (int frame = 0; frame < 360 && !HasFatalFailure(); ++frame) {
        events.clear();
        platform->PollEvents(events);
        player.BeforeFrame();
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (!renderer->lastFrameDrawn()) continue;
        platform->Present();
        // A frame that filled all 518400 pixels is already a whole redraw, so comparing it would
        // prove nothing.
        if (renderer->lastFilledPixels() >= whole) continue;
        // Compares partial frames 1, 9, 17 and so on; the 21 partial frames required below thus
        // give at least the three comparisons also required.
        if (++partial % 8 != 1) continue;  // reading the server back is slow
        ++compared;
        // Taken before the redraw below, so it holds what the partial presents built up.
        const std::vector<std::uint8_t> shown = ServerPixels(x, sw, sh);
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        ASSERT_TRUE(renderer->ReadPixels(redrawn, w, h));
        ASSERT_EQ(sw, w);
        ASSERT_EQ(sh, h);
        ASSERT_EQ(shown.size(), redrawn.size());
        std::size_t differing = 0;
        // The box starts inside out, so the first differing pixel sets all four sides.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == redrawn[i]) continue;
            ++differing;
            // Four bytes make a pixel: with w = 540, byte 2165 is pixel 541, at column 1, row 1.
            const int px = static_cast<int>(i / 4 % static_cast<std::size_t>(w)), py = static_cast<int>(i / 4 / static_cast<std::size_t>(w));
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
        EXPECT_EQ(differing, 0u) << "frame " << frame << ": the window shows something else than a whole redraw, in ("
                                 << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ") from the top left";
        // Shows the redraw too, so the next partial frame starts from a window and a back buffer
        // that were both brought up to date.
        platform->Present();
    }
    EXPECT_GT(partial, 20) << "a window in play draws most frames in part";
    EXPECT_GT(compared, 2);
    // The renderer was built on the platform and goes first; both close while the server still
    // runs.
    renderer.reset();
    platform.reset();
    restore();
    XCloseDisplay(x);
}

}  // namespace
