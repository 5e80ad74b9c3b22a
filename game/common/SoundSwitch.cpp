/*
 * Keeps the stored effects level and the mixer in step. Load brings the stored level to the mixer,
 * and Toggle takes the level the caller holds, so the caller must keep the returned one.
 */
#include "game/common/SoundSwitch.h"

#include "engine/audio/Mixer.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"

namespace soundswitch {

namespace {
void Apply(eng::Mixer* master, int level) {
    if (master) master->SetFloat("sfxs", static_cast<float>(level));
}
}  // namespace

int Load(eng::Prefs& prefs, eng::Mixer* master) {
    const int level = prefs.GetInt(PrefKeys::sfx);
    Apply(master, level);
    return level;
}

int Toggle(eng::Prefs& prefs, eng::Mixer* master, int level) {
    // Any level other than 0 counts as off: -80 and -40 both turn to 0.
    level = level == kOn ? kOff : kOn;
    Apply(master, level);
    prefs.SetInt(PrefKeys::sfx, level);
    return level;
}

const char* Sprite(bool off) { return off ? "sound_off" : "sound_on"; }

}  // namespace soundswitch
