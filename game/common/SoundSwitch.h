// The options' sound switch both puzzles show: the effects level in dB (0 on, -80 off) is
// stored under "sfx" and applied to the mixer's "sfxs" group. The screen controllers
// (ShapeChecker, ShapeCheckerB) call Load at scene start and Toggle from the switch; each
// paints the switch in its own colours.
#pragma once

namespace eng {
class Mixer;
class Prefs;
}  // namespace eng

namespace soundswitch {

inline constexpr int kOn = 0;
inline constexpr int kOff = -80;

// The stored level, applied to the mixer (which may be null: no sound device).
int Load(eng::Prefs& prefs, eng::Mixer* master);
// The other level, applied and stored.
int Toggle(eng::Prefs& prefs, eng::Mixer* master, int level);
// The switch's picture, so the state reads without telling colours apart.
const char* Sprite(bool off);

}  // namespace soundswitch
