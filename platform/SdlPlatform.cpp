/*
 * Runs the game on SDL: a visible window with an OpenGL ES 3.0 context or, for headless runs, a
 * hidden window whose drawing goes to an offscreen framebuffer. The constructor acquires video,
 * window, context and framebuffer in that order, and Release undoes them in reverse, for the
 * destructor and for each failure after video has started. PollEvents passes window events through
 * the mapper and also watches for a resized or uncovered window. Present either swaps or copies
 * parts of a kept back buffer; wholeDue_, regionSet_ and backHoldsFrame_ carry between the two
 * what the next copy must show.
 */
#include "platform/SdlPlatform.h"

// Must come before the GL header: it keeps the header from declaring the functions, so only its
// types and constants are used and nothing links to GL directly.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/PlatformCommon.h"
#include "platform/SystemText.h"

namespace plat {

namespace {

// Has to be read right after the failing call, since later SDL calls may replace the message. SDL
// gives an empty text when it has none.
std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown SDL error";
}

// The few GL calls the offscreen framebuffer needs; the renderer loads its own.
struct FramebufferGl {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;

    // Needs the GL library loaded, which creating the context has done. True only when every entry
    // point was found, so callers need not test them one by one.
    bool Load() {
        auto get = [](const char* n) { return SDL_GL_GetProcAddress(n); };
        GenFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        BindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        DeleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        GenRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        BindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        DeleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        RenderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        FramebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        CheckFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        return GenFramebuffers && BindFramebuffer && DeleteFramebuffers && GenRenderbuffers &&
               BindRenderbuffer && DeleteRenderbuffers && RenderbufferStorage &&
               FramebufferRenderbuffer && CheckFramebufferStatus;
    }
};

}  // namespace

SdlPlatform::SdlPlatform(const PlatformConfig& config) : config_(config) {
    const bool headless = config.headless;
    bool choseDriver = false;
    if (headless) {
        // SDL_GetHint also sees SDL_VIDEODRIVER from the environment: a caller's choice wins.
        const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!driver || !*driver) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            // Remembered so that the hint is reset after the start, whether or not it worked, and
            // does not linger for a later start of SDL video.
            choseDriver = true;
        }
    }
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (choseDriver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        throw std::runtime_error(headless ? "cannot start offscreen drawing: " + SdlError()
                                          : "cannot open a window: " + SdlError() + "; try --headless");
    }
    // Set only after a successful start, so Release balances exactly the subsystem start made
    // here.
    videoStarted_ = true;
    if (!headless) {
        // With no display SDL falls back to drawing nowhere; a window nobody sees is an error
        // unless the caller asked for that driver.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        const char* got = SDL_GetCurrentVideoDriver();
        const bool invisible = got && (SDL_strcmp(got, "offscreen") == 0 || SDL_strcmp(got, "dummy") == 0);
        // With the dummy driver in use and no driver asked for, this throws; if the caller asked
        // for "dummy", in upper or lower case, the run goes on.
        if (invisible && !(asked && SDL_strcasecmp(asked, got) == 0)) {
            // A constructor that throws gets no destructor call, so every failure from here on has
            // to release what it already holds.
            Release();
            throw std::runtime_error("cannot open a window: no display found; try --headless");
        }
    }

    // The attributes must be set before the window is made, as SDL picks the window's pixel format
    // from them. The reset drops values left by earlier GL use in the process.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No depth buffer of the window's own: the renderer draws into a target of its own (the
    // offscreen framebuffer below, or its kept target for a window), with depth only where
    // a scene draws depth-tested meshes. A full-window buffer nothing reads costs 4 bytes a
    // pixel.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    // The headless window is never shown and only carries the context; its pictures have the
    // configured size, so high DPI does not matter to it.
    flags |= headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!window_) {
        // Copied before Release, whose own SDL calls could replace the message.
        const std::string why = SdlError();
        Release();
        throw std::runtime_error(headless ? "cannot make an offscreen surface: " + why
                                          : "cannot open a window: " + why + "; try --headless");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        const std::string why = SdlError();
        Release();
        throw std::runtime_error("cannot make an OpenGL ES 3.0 context: " + why +
                                 (headless ? "" : "; try --headless"));
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Frames are paced by the host at the game's rate, not by the display.
    SDL_GL_SetSwapInterval(0);

    if (!headless) subPresent_ = std::make_unique<X11SubPresent>(window_);
    if (headless) {
        try {
            CreateFramebuffer();
        } catch (...) {
            // Also deletes whatever part of the framebuffer was made before the failure, as the
            // members already hold those names.
            Release();
            throw;
        }
    }
    // Gives the mapper real sizes before the first event; until then it has only its built-in
    // defaults.
    UpdateSizes();
}

SdlPlatform::~SdlPlatform() { Release(); }

// Makes a colour and a depth buffer of the configured size and leaves the framebuffer bound. The
// names go straight into members, so a throw halfway loses none of them. The context must be
// current.
void SdlPlatform::CreateFramebuffer() {
    FramebufferGl gl;
    if (!gl.Load()) throw std::runtime_error("cannot draw offscreen: the GL context has no framebuffer objects");
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.GenRenderbuffers(1, &colorBuffer_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, config_.width, config_.height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    gl.GenRenderbuffers(1, &depthBuffer_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, config_.width, config_.height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // A storage call that fails, for instance on too large a size, only sets a GL error. The
    // attachment is then left without storage, which shows up here as an incomplete framebuffer.
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("cannot draw offscreen: framebuffer of " + std::to_string(config_.width) +
                                 " x " + std::to_string(config_.height) + " is incomplete (status " +
                                 std::to_string(status) + ")");
    }
}

// Each step checks its handle and clears it afterwards, so this can run at any stage of
// construction, and a second run does nothing.
void SdlPlatform::Release() {
    // Goes first because it was made for window_, which is destroyed below.
    subPresent_.reset();
    if (context_) {
        if (fbo_ || colorBuffer_ || depthBuffer_) {
            FramebufferGl gl;
            // GL deletes names in the current context, so ours has to be current before the
            // framebuffer goes.
            SDL_GL_MakeCurrent(window_, context_);
            if (gl.Load()) {
                gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
                if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
                if (colorBuffer_) gl.DeleteRenderbuffers(1, &colorBuffer_);
                if (depthBuffer_) gl.DeleteRenderbuffers(1, &depthBuffer_);
            }
            fbo_ = colorBuffer_ = depthBuffer_ = 0;
        }
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
}

// Window size and drawable size go in together, since the mapper scales mouse positions by their
// ratio.
void SdlPlatform::UpdateSizes() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    mapper_.SetSizes(ww, wh, DrawableWidth(), DrawableHeight());
}

void SdlPlatform::PollEvents(std::vector<InputEvent>& out) {
    SDL_Event e;
    bool resized = false, frontLost = false;
    // Headless runs empty the queue too, so that it cannot fill up.
    while (SDL_PollEvent(&e)) {
        // Headless input comes from scripts; the hidden window's own events are dropped.
        if (config_.headless) continue;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Before Map below, because the Resized event takes its width and height from the
            // mapper.
            UpdateSizes();
            resized = true;
        }
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
             e.window.event == SDL_WINDOWEVENT_RESTORED))
            frontLost = true;
        mapper_.Map(e, out);
        // Asked after each event, so two F11 presses in one poll toggle twice instead of merging
        // into one.
        if (mapper_.TakeFullscreenRequest()) ToggleFullscreen();
    }
    if (!KeepsBackBuffer()) return;
    // A resize comes before a lost front: the old picture no longer fits, so there is nothing to
    // show again.
    if (resized) {
        // Before anything is drawn at the new size, or the copies reach past the old one.
        RefitBackBuffer();
    } else if (frontLost) {
        // The back buffer still holds the last frame: show it again now, as a still screen
        // presents nothing of its own.
        wholeDue_ = true;
        // Without a picture of the present size nothing can be shown now; wholeDue_ stays set, so
        // the next Present shows the whole frame.
        if (!backHoldsFrame_ || shownW_ != DrawableWidth() || shownH_ != DrawableHeight()) return;
        if (subPresent_->Present({}, shownW_, shownH_)) wholeDue_ = false;
        else RefitBackBuffer();
    }
}

// Forgets the old picture. Until a Present succeeds the back buffer counts as empty, and that
// Present ignores any region and shows everything.
void SdlPlatform::RefitBackBuffer() {
    subPresent_->Refit();
    backHoldsFrame_ = false;
    wholeDue_ = true;
}

void SdlPlatform::Present() {
    if (config_.headless) return;
    if (!KeepsBackBuffer()) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    static const std::vector<PresentRect> kWhole;
    const int w = DrawableWidth(), h = DrawableHeight();
    // A region counts only if one was set since the last Present and nothing larger is owed. After
    // an uncovering, for example, a region of one small rectangle still leads to a whole copy.
    const bool whole = !regionSet_ || wholeDue_;
    // Cleared before the attempt, so a region serves one Present even if the copy fails.
    regionSet_ = false;
    if (!subPresent_->Present(whole ? kWhole : region_, w, h)) {
        // The window changed size again since the frame was drawn; its events follow.
        RefitBackBuffer();
        return;
    }
    backHoldsFrame_ = true;
    // Kept for PollEvents, which shows the old picture again only while the drawable still has
    // this size.
    shownW_ = w, shownH_ = h;
    wholeDue_ = false;
}

// Replaces an earlier region rather than adding to it. An empty list shows the whole frame, just
// as kWhole does.
void SdlPlatform::SetPresentRegion(const std::vector<PresentRect>& rects) {
    region_ = rects;
    regionSet_ = true;
}

int SdlPlatform::DrawableWidth() const {
    // The offscreen buffers were made at this size, so the hidden window is not asked.
    if (config_.headless) return config_.width;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlPlatform::DrawableHeight() const {
    if (config_.headless) return config_.height;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void* SdlPlatform::GetGlProc(const char* name) const {
    return context_ ? SDL_GL_GetProcAddress(name) : nullptr;
}

double SdlPlatform::Now() const { return detail::MonotonicSeconds(); }

void SdlPlatform::Sleep(double seconds) { detail::SleepSeconds(seconds); }

void SdlPlatform::WaitForEvent(double seconds) {
    // Written this way round so that NaN returns as well as zero and negative times.
    if (!(seconds > 0)) return;
    // Whole milliseconds, rounded up: waking a little early would only wait again.
    const double ms = std::ceil(std::min(seconds, 3600.0) * 1000.0);
    // With nullptr for the event SDL leaves it in the queue, where PollEvents finds it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

// fullscreen_ changes only once the switch has been made; the error returns leave it alone, so the
// next F11 tries the same direction again.
void SdlPlatform::ToggleFullscreen() {
    if (config_.headless) return;
    const bool want = !fullscreen_;
    if (!X11ManagerDoesFullscreen(window_)) {
        // No window manager to ask: the window covers the screen itself, and goes back.
        if (want) {
            SDL_Rect screen{};
            // SDL gives a negative index when it cannot tell the display; the first display is
            // used then.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
                Say("cannot switch fullscreen: " + SdlError());
                return;
            }
            // The window's place and size are saved before it is enlarged, since the way back
            // restores them from windowed_.
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        } else {
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        }
        fullscreen_ = want;
        return;
    }
    // The desktop kind of fullscreen keeps the display's mode and fits the window to it, instead
    // of changing the resolution.
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Say("cannot switch fullscreen: " + SdlError());
        return;
    }
    fullscreen_ = want;
}

std::string SdlPlatform::SystemLanguage() const { return detail::PreferredLanguage(); }

bool SdlPlatform::OpenUrl(const std::string& url) {
    if (config_.headless) return detail::NoteUrl(config_, url);
    // Checked before SDL sees the address, since the desktop's opener would also take other kinds,
    // such as local files.
    if (!IsOpenableUrl(url)) {
        Say("cannot open url, not a web or store address: \"" + url + "\"");
        return false;
    }
    // SDL hands the address to the desktop's opener directly, with no shell in between.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Say("cannot open url " + url + ": " + SdlError());
        return false;
    }
    return true;
}

void SdlPlatform::Say(const std::string& line) const { detail::Say(config_, line); }

}  // namespace plat
