// The platform of headless runs that draw nothing: no window, no GL, no SDL video. The clock
// is the system's monotonic clock; input comes only from scripts.
#pragma once
#include "platform/Platform.h"

namespace plat {

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(const PlatformConfig& config);

    void PollEvents(std::vector<InputEvent>& out) override {}
    void Present() override {}
    int DrawableWidth() const override { return config_.width; }
    int DrawableHeight() const override { return config_.height; }
    bool HasGl() const override { return false; }
    void* GetGlProc(const char* name) const override { return nullptr; }
    unsigned int FramebufferId() const override { return 0; }
    double Now() const override;
    void Sleep(double seconds) override;
    void ToggleFullscreen() override {}
    std::string SystemLanguage() const override;
    bool OpenUrl(const std::string& url) override;

private:
    PlatformConfig config_;
};

}  // namespace plat
