// The stored keys more than one game reads or writes, and what every key table builds on. Each
// game keeps its own keys in its folder (StackriseKeys.h, NumoriaKeys.h, ...), in this same
// namespace so a key reads the same wherever it is used. Every value is an int; a key never
// written reads 0, which is the first-launch state of each of them. The names are what the
// store holds: renaming one loses what players have.
#pragma once
#include <climits>

#include "game/common/GameList.h"

namespace PrefKeys {

inline constexpr const char* Zorvu = "Zorvu";            // 1 once the cross-promotion control was used
inline constexpr const char* From = "From";              // 1 before a restart or a hand-over; never read
inline constexpr const char* HighScoreB = "HighScoreB";  // the number puzzle's best of its classic, endless and level games
inline constexpr const char* sfx = "sfx";                // effects level in dB: 0 = on, -80 = off
inline constexpr const char* RateCheck = "RateCheck";    // calls counted towards the rating prompt; 99 = rated
inline constexpr const char* LvlNum = "LvlNum";          // levels completed (number puzzle) / level just completed

// What each key may hold; the store reads a value outside its key's range (a hand edit, a
// damaged row) as never written. Each range covers what the games can reach, with room to
// spare, and keeps every formula on the value inside an int.
inline constexpr int CountMax = 1'000'000'000;  // counts one event at a time: beyond any player, +1 still fits

inline const KeyTable& SharedKeys() {
    static const KeyTable table{"the shared keys",
                                {
                                    {Zorvu, {0, 1}},
                                    {From, {0, 1}},
                                    // Bests are only compared and shown, so any score an int can count is fine.
                                    {HighScoreB, {0, INT_MAX}},
                                    {sfx, {-80, 0}},
                                    {RateCheck, {0, CountMax}},  // the number puzzle counts on past 99
                                    {LvlNum, {0, CountMax}},
                                }};
    return table;
}

}  // namespace PrefKeys
