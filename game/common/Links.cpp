#include "game/common/Links.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Links {

void OpenLink(eng::Engine& engine, const char* url) {
    // The opener reports its own failures.
    if (engine.openUrl) engine.openUrl(url);
    else eng::Log::Info(std::string("open url: ") + url);
}

}  // namespace Links
