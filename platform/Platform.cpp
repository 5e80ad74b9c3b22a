/*
 * Picks the platform class: web builds get WebPlatform, and other builds get HeadlessPlatform only
 * when headless without GL, otherwise SdlPlatform, even for headless runs that need GL.
 */
#include "platform/Platform.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPlatform.h"
#else
#include "platform/HeadlessPlatform.h"
#include "platform/SdlPlatform.h"
#endif

namespace plat {

std::unique_ptr<Platform> CreatePlatform(const PlatformConfig& config) {
#if defined(__EMSCRIPTEN__)
    return std::make_unique<WebPlatform>(config);
#else
    if (config.headless && !config.needGl) return std::make_unique<HeadlessPlatform>(config);
    return std::make_unique<SdlPlatform>(config);
#endif
}

}  // namespace plat
