#include "game/common/RatePrompt.h"

#include "engine/core/SceneObject.h"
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

}  // namespace rateprompt
