/*
 * Fades run as coroutines that change alpha a little, suspend, and go on until the limit is
 * passed. The panel is active for the whole fade, and Out switches it off only at the end.
 */
#include "game/common/PanelFade.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"

namespace panelfade {

namespace {
eng::Routine Pause(double step) {
    if (step < 0) co_await eng::NextFrame();
    else co_await eng::Wait(step);
}
}  // namespace

eng::Routine In(eng::Component& owner, eng::FadePanel& panel, float rate, double step, float until) {
    panel.alpha = 0;
    panel.gameObject().SetActive(true);
    while (panel.alpha < until) {
        panel.alpha += rate * owner.DeltaTime();
        co_await Pause(step);
    }
    // The loop can stop short of 1 or step past it: with until 0.9, alpha 0.88 and a step of 0.05,
    // it leaves at 0.93.
    panel.alpha = 1;
}

eng::Routine Out(eng::Component& owner, eng::FadePanel& panel, float rate, double step) {
    while (panel.alpha > 0) {
        panel.alpha -= rate * owner.DeltaTime();
        co_await Pause(step);
    }
    panel.alpha = 0;
    panel.gameObject().SetActive(false);
}

eng::Routine CoverThen(eng::Component& owner, eng::FadePanel& veil, float rate, std::function<void()> after) {
    veil.alpha = 0;
    veil.gameObject().SetActive(true);
    while (veil.alpha < 1) {
        // Capped here, so the veil is exactly opaque before after runs.
        veil.alpha = std::min(1.0f, veil.alpha + rate * owner.DeltaTime());
        co_await eng::NextFrame();
    }
    if (after) after();
}

}  // namespace panelfade
