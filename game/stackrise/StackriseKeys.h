// The block-shape puzzle's stored keys and their ranges (the shared ones are in PrefKeys.h).
#pragma once
#include <climits>

#include "game/common/PrefKeys.h"

namespace PrefKeys {

inline constexpr const char* HighScore = "HighScore";      // best score of the rising mode
inline constexpr const char* HighScoreSt = "HighScoreSt";  // best score of the static mode
inline constexpr const char* Stage = "Stage";              // rising-mode stages completed; only grows
inline constexpr const char* upAch = "upAch";              // best combo multiplier reached (above 2)
inline constexpr const char* logged = "logged";            // 1 after the first successful sign-in
inline constexpr const char* NightMode = "NightMode";      // 1 while night colours are chosen; applied at launch
inline constexpr const char* BlackSeen = "BlackSeen";      // 1 once the locked-cube caption was shown

// A stage s game scores s + 1 a cube and 5 s a row over some 2 s cubes, about 2 * 10^8 at the
// top; reaching it would take some 10^8 cubes. Below 0 cubes score nothing and the board starts
// short of rows.
inline constexpr int StageMax = 10'000;

inline const KeyTable& StackriseKeys() {
    static const KeyTable table{"Stackrise",
                                {
                                    {HighScore, {0, INT_MAX}},
                                    {HighScoreSt, {0, INT_MAX}},
                                    {Stage, {0, StageMax}},
                                    {upAch, {0, INT_MAX}},  // only compared with the combo being played
                                    {logged, {0, 1}},
                                    {NightMode, {0, 1}},
                                    {BlackSeen, {0, 1}},
                                }};
    return table;
}

}  // namespace PrefKeys
