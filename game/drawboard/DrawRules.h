// The drawing board's rules as plain functions over plain data: the layer table, the score of
// a placed shape, where a held shape goes for a floor or wall hit, the sinking and the
// initial scatter's draws. DrawCubeManager runs them; the tests check them with tables.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Random;
}

namespace DrawRules {

// The board's collision layers by name.
inline constexpr int kFloorLayer = 8;
inline constexpr int kWallLayer = 9;
// The layer of that name, or -1 for a name the board does not use.
int LayerNamed(std::string_view name);
// The ray-cast mask of that layer; 0 for an unknown name (a ray that hits nothing).
std::uint32_t LayerMask(std::string_view name);

// A placed shape: the score after it, and the points of its last cube. A shape of n cubes adds
// 1 + 2 + ... + n; an empty shape adds nothing.
struct Placement {
    int Score = 0;
    int ScoreAdd = 0;
};
Placement Place(int scoreBefore, int cubes);

// Where the held shape goes when the touch is over a floor tile (the tile's position in the
// board) or, failing that, over a wall (the hit point).
inline constexpr float kSnapShiftZ = 0.51f;
eng::Vec3 TileDragPos(eng::Vec3 tileLocal);
eng::Vec3 WallDragPos(eng::Vec3 hitPoint);

// The sinking of a placed shape: from 0 it falls 2.5 units a second while above -0.98, then
// rests at -1 (about 0.4 s).
inline constexpr float kSinkSpeed = 2.5f;
inline constexpr float kSinkUntil = -0.98f;
inline constexpr float kSunkY = -1.0f;

// The initial scatter: for each cube in turn, an index into the free tiles left (which lose
// that entry). Stops early when the free tiles run out, so it may return fewer than cubes.
std::vector<int> ScatterPicks(eng::Random& random, int freeTiles, int cubes);

}  // namespace DrawRules
