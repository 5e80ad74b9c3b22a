// What the block puzzle looks and sounds like: its pictures (cubes and their marks, digits,
// tiles, coins, the hand, day and night, the power-up, the trophy, and the shared controls and
// shapes from game/common) and its synthesized sound effects. RegisterStackriseGame registers
// them with the engine; scenes then name them ("cube", "PlayImg", "tick", ...).
#pragma once

namespace eng {
class Content;
}

// Adds every picture and clip of the puzzle, in a fixed order (the atlas packs by it).
void RegisterStackriseLooks(eng::Content& content);
