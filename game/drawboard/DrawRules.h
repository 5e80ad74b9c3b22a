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

// Where the finger is over the board, as the tile it points at: a floor tile's own position,
// or a wall's hit point rounded to the nearest tile (off the board when beyond the edge).
eng::Vec3 TileDragPos(eng::Vec3 tileLocal);
eng::Vec3 WallDragPos(eng::Vec3 hitPoint);

// A tile of the board by column and row; the board spans columns 0 .. columns - 1 and rows
// 0 .. rows - 1.
struct Cell {
    int c = 0, r = 0;
    friend bool operator==(Cell, Cell) = default;
};
// The tile under a point of the board.
Cell CellAt(eng::Vec3 point);

// Whether a held shape may be dropped on the cells it covers: every cube on the board and on
// a tile nothing stands on yet. An empty shape always fits.
enum class Drop { Fits, OffBoard, Occupied };
Drop CheckDrop(const std::vector<Cell>& shape, const std::vector<Cell>& taken, int columns, int rows);

// A refused drop: the shape slides back to where it was picked up, then shakes sideways.
inline constexpr float kReturnSeconds = 0.15f;
inline constexpr float kShakeSeconds = 0.3f;
inline constexpr float kShakeWidth = 0.18f;
// The sideways offset of the shake at t seconds into it: three swings dying out, 0 at both ends.
float ShakeOffset(float t);

// The sinking of a placed shape: from 0 it falls 2.5 units a second while above -0.98, then
// rests at -1 (about 0.4 s).
inline constexpr float kSinkSpeed = 2.5f;
inline constexpr float kSinkUntil = -0.98f;
inline constexpr float kSunkY = -1.0f;

// The initial scatter: for each cube in turn, an index into the free tiles left (which lose
// that entry). Stops early when the free tiles run out, so it may return fewer than cubes.
std::vector<int> ScatterPicks(eng::Random& random, int freeTiles, int cubes);

}  // namespace DrawRules
