// The number puzzle's stored keys and their ranges; its best ("HighScoreB"), the level count and
// the rating count are shared with the block puzzle (PrefKeys.h).
#pragma once
#include <climits>

#include "game/common/PrefKeys.h"

namespace PrefKeys {

inline constexpr const char* HighScoreT = "HighScoreT";  // best of the time game
inline constexpr const char* LangState = "LangState";    // 0 = not chosen yet, 1 = Turkish, 2 = English
inline constexpr const char* Rest = "Rest";              // 1 before the number puzzle reloads; never read

inline const KeyTable& NumoriaKeys() {
    static const KeyTable table{"Numoria",
                                {
                                    {HighScoreT, {0, INT_MAX}},
                                    {LangState, {0, 2}},
                                    {Rest, {0, 1}},
                                }};
    return table;
}

}  // namespace PrefKeys
