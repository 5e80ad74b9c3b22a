// The offscreen GL surface the drawing tests render into (EGL on the software rasteriser, no
// window); throws when this machine cannot draw headless, which those tests report loudly.
#pragma once
#include <cstdlib>
#include <memory>

#include "platform/Platform.h"

inline std::unique_ptr<plat::Platform> OffscreenPlatform(int width = 540, int height = 960) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::PlatformConfig config;
    config.headless = true;
    config.needGl = true;
    config.width = width;
    config.height = height;
    return plat::CreatePlatform(config);
}
