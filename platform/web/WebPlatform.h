// The browser's platform, on emscripten's html5 API: a WebGL2 context on the page's canvas,
// touches, the mouse and keys as our input events, the page's visibility as focus, the clock
// and opening addresses. The page draws the canvas to fill the screen; this keeps its
// drawing-buffer size in step with that, at the screen's pixel ratio up to a cap.
#pragma once
#include <vector>

#include "platform/Platform.h"

namespace plat {

class WebPlatform final : public Platform {
public:
    // Pixel ratio used when the page names none (?dpr=): a phone at 3 would draw 9 times the
    // pixels of its CSS size, which a phone's GPU fills too slowly for full-screen blending.
    static constexpr double kDefaultMaxPixelRatio = 2.0;

    explicit WebPlatform(const PlatformConfig& config);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    void PollEvents(std::vector<InputEvent>& out) override;
    // The browser shows the frame when the frame callback returns.
    void Present() override {}
    int DrawableWidth() const override { return drawW_; }
    int DrawableHeight() const override { return drawH_; }
    bool HasGl() const override { return context_ != 0; }
    void* GetGlProc(const char* name) const override;
    unsigned int FramebufferId() const override { return 0; }
    double Now() const override;
    // A page cannot block: pacing is the frame callback's.
    void Sleep(double seconds) override {}
    void ToggleFullscreen() override;
    std::string SystemLanguage() const override;
    bool OpenUrl(const std::string& url) override;

    // The page's event handlers (static callbacks of the html5 API land here).
    struct Touch {
        long id;
        double x, y;  // CSS pixels from the canvas's top-left corner
    };
    void OnTouches(int phase, const std::vector<Touch>& changed);
    void OnMouse(int phase, double x, double y);
    void OnBack();
    void OnVisible(bool visible);
    void OnResize();

private:
    struct Finger {
        long id;
        int pointer;
    };
    void Push(InputEvent::Type type, int pointer, double cssX, double cssY);
    int FreePointer() const;
    // Sets the drawing buffer from the canvas's CSS size; true when it changed.
    bool UpdateSize();

    PlatformConfig config_;
    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    double maxRatio_ = kDefaultMaxPixelRatio;
    int drawW_ = 0, drawH_ = 0;
    double cssW_ = 1, cssH_ = 1;
    bool mouseDown_ = false;
    bool visible_ = true;
    std::vector<Finger> fingers_;
    std::vector<InputEvent> pending_;
};

}  // namespace plat
