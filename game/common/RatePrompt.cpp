/*
 * Keeps the rating counter in the preference store and decides when the prompt may appear. Count
 * asks the game's rule for a verdict, while ShowWhenClear either shows at once or leaves a named
 * routine polling until the overlay is gone.
 */
#include "game/common/RatePrompt.h"

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"

namespace rateprompt {

int Count(eng::Prefs& prefs, eng::SceneObject* prompt, Rule rule) {
    const int counter = prefs.GetInt(PrefKeys::RateCheck);
    const RateVerdict v = rule(counter);
    if (v.show && prompt) prompt->SetActive(true);
    if (v.store != counter) prefs.SetInt(PrefKeys::RateCheck, v.store);
    return counter;
}

void MarkRated(eng::Prefs& prefs) { prefs.SetInt(PrefKeys::RateCheck, kRated); }

namespace {

// Both callables are taken by value, so the coroutine holds its own copies while it is suspended,
// after ShowWhenClear has returned.
eng::Routine WaitThenShow(std::function<bool()> blocked, std::function<void()> show) {
    while (blocked && blocked()) co_await eng::NextFrame();
    if (show) show();
}

}  // namespace

void ShowWhenClear(eng::Component& owner, std::function<bool()> blocked, std::function<void()> show) {
    if (!blocked || !blocked()) {
        // An older request may still be waiting; left running, it would show its prompt a second
        // time.
        owner.StopRoutine("RatePromptWait");
        if (show) show();
        return;
    }
    owner.StopRoutine("RatePromptWait");
    owner.StartRoutine("RatePromptWait", WaitThenShow(std::move(blocked), std::move(show)));
}

void Thank(eng::Component& owner, eng::Text* status, double clearAfter) {
    if (!status) return;
    status->text = kThanks;
    owner.Invoke("ClearThanks", clearAfter, [status] {
        if (status->text == kThanks) status->text.clear();
    });
}

}  // namespace rateprompt
