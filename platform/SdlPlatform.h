// The platform on SDL2: a resizable portrait window with an OpenGL ES 3.0 context on the
// desktop, or, headless with drawing, a hidden window (offscreen video driver unless the
// caller chose one) whose context renders into a framebuffer object of the configured size.
#pragma once
#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/SdlEventMapper.h"
#include "platform/X11SubPresent.h"

namespace plat {

class SdlPlatform final : public Platform {
public:
    // Throws std::runtime_error naming what failed (no display, no GL context).
    explicit SdlPlatform(const PlatformConfig& config);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    void PollEvents(std::vector<InputEvent>& out) override;
    void Present() override;
    bool KeepsBackBuffer() const override { return subPresent_ && subPresent_->available(); }
    bool BackBufferHoldsFrame() const override { return backHoldsFrame_; }
    void SetPresentRegion(const std::vector<PresentRect>& rects) override;
    int DrawableWidth() const override;
    int DrawableHeight() const override;
    bool HasGl() const override { return context_ != nullptr; }
    void* GetGlProc(const char* name) const override;
    unsigned int FramebufferId() const override { return fbo_; }
    double Now() const override;
    void Sleep(double seconds) override;
    void WaitForEvent(double seconds) override;
    void ToggleFullscreen() override;
    std::string SystemLanguage() const override;
    bool OpenUrl(const std::string& url) override;

private:
    void CreateFramebuffer();
    void Release();
    void UpdateSizes();
    void RefitBackBuffer();
    void Say(const std::string& line) const;

    PlatformConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    bool fullscreen_ = false;
    SDL_Rect windowed_{};  // where the window was before it covered the screen itself
    unsigned int fbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    SdlEventMapper mapper_;
    std::unique_ptr<X11SubPresent> subPresent_;
    std::vector<PresentRect> region_;
    bool regionSet_ = false;
    // The front buffer lost its picture (first frame, resize, exposed): show all of it.
    bool wholeDue_ = true;
    // The kept back buffer holds the whole last frame (not so after a resize re-made it).
    bool backHoldsFrame_ = false;
    // The drawable size of the last frame shown.
    int shownW_ = 0, shownH_ = 0;
};

}  // namespace plat
