// What the block puzzle looks and sounds like: its pictures (cubes and their marks, digits,
// tiles, coins, the hand, day and night, the power-up, the trophy, and the shared controls and
// shapes from game/common) and its synthesized sound effects. RegisterStackriseGame registers
// them with the engine; scenes then name them ("cube", "PlayImg", "tick", ...).
#pragma once

#include "engine/core/Math.h"

namespace eng {
class Content;
class Scene;
}

// Adds every picture and clip of the puzzle, in a fixed order (the atlas packs by it).
void RegisterStackriseLooks(eng::Content& content);

// The finishing pass over a built puzzle scene: cards with round corners, one type scale.
void FinishStackriseLooks(eng::Scene& scene);

// The menu colours of the two boards: the "CUT & REFILL" board has a palette of its own, so a
// player knows which board this is. The header by night is darker than the night background
// behind the board, so the two stay apart.
struct BoardPalette {
    eng::Color menuDay;      // home screen and header by day
    eng::Color menuNight;    // home screen by night
    eng::Color headerNight;  // header by night
};
const BoardPalette& PaletteOf(bool cutRefill);
eng::Color MenuColor(bool cutRefill, bool night);
eng::Color HeaderColor(bool cutRefill, bool night);

// The modes' names, the same on the home screen, the end screen and the leaderboards.
inline constexpr const char* kRisingName = "RISING";
inline constexpr const char* kStaticName = "STATIC";
inline constexpr const char* kLevelsName = "LEVELS";
inline constexpr const char* kNumbersName = "NUMBERS";
inline constexpr const char* kCutRefillName = "CUT & REFILL";
