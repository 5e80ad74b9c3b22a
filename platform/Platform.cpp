#include "platform/Platform.h"

#include "platform/HeadlessPlatform.h"
#include "platform/SdlPlatform.h"

namespace plat {

std::unique_ptr<Platform> CreatePlatform(const PlatformConfig& config) {
    if (config.headless && !config.needGl) return std::make_unique<HeadlessPlatform>(config);
    return std::make_unique<SdlPlatform>(config);
}

}  // namespace plat
