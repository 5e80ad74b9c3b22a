// The block puzzle's outside pages: the shared ones (game/common/Links.h) and the store page of
// the maker's other game, which only this puzzle's options promote.
#pragma once
#include "game/common/Links.h"

namespace Links {

inline constexpr const char* DrizzleFoxStore = "https://play.google.com/store/apps/details?id=games.stackrise.drizzlefox";

}  // namespace Links
