/*
 * Hands an address to the engine's opener and turns a refusal into a short notice in the game. The
 * second overload calls the first and touches the status text only when that returns false.
 */
#include "game/common/Links.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"

namespace Links {

bool OpenLink(eng::Engine& engine, const char* url) {
    // The opener logs its own failures.
    if (engine.openUrl) return engine.openUrl(url);
    eng::Log::Info(std::string("open url: ") + url);
    return true;
}

bool OpenLink(eng::Component& owner, const char* url, eng::Text* status, double clearAfter) {
    if (OpenLink(owner.engine(), url)) return true;
    if (status) {
        status->text = kCannotOpen;
        // The text is compared again when the timer fires, so a newer message survives.
        owner.Invoke("ClearLinkNotice", clearAfter, [status] {
            if (status->text == kCannotOpen) status->text.clear();
        });
    }
    return false;
}

}  // namespace Links
