// The drawing board's stored key and its range.
#pragma once
#include <climits>

#include "game/common/PrefKeys.h"

namespace PrefKeys {

inline constexpr const char* HighScoreD = "HighScoreD";  // best round score of the placing board

inline const KeyTable& DrawBoardKeys() {
    static const KeyTable table{"DrawBoard", {{HighScoreD, {0, INT_MAX}}}};
    return table;
}

}  // namespace PrefKeys
