/*
 * Works out the board's scoring, cell and shake arithmetic without keeping any state, so a result
 * depends only on the arguments, apart from the scatter, which draws from the random source it is
 * given.
 */
#include "game/drawboard/DrawRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace DrawRules {

int LayerNamed(std::string_view name) {
    if (name == "Floor") return kFloorLayer;
    if (name == "Wall") return kWallLayer;
    return -1;
}

std::uint32_t LayerMask(std::string_view name) {
    const int layer = LayerNamed(name);
    // Shifting by -1 would be undefined, hence the test first; "Floor" gives 1 << 8 = 256.
    return layer < 0 ? 0u : 1u << layer;
}

Placement Place(int scoreBefore, int cubes) {
    Placement p{scoreBefore, 0};
    for (int i = 0; i < cubes; ++i) {
        p.ScoreAdd += 1;
        // From 10 points, three cubes lead through 11 and 13 to 16.
        p.Score += p.ScoreAdd;
    }
    return p;
}

eng::Vec3 TileDragPos(eng::Vec3 tileLocal) { return {tileLocal.x, 0.0f, tileLocal.z}; }

eng::Vec3 WallDragPos(eng::Vec3 hitPoint) { return {std::round(hitPoint.x), 0.0f, std::round(hitPoint.z)}; }

Cell CellAt(eng::Vec3 point) {
    // Rounds to the nearest cell: -0.6 becomes -1, off the board, where a plain cast would give 0.
    return {static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.z))};
}

Drop CheckDrop(const std::vector<Cell>& shape, const std::vector<Cell>& taken, int columns, int rows) {
    // One cube outside makes the whole shape OffBoard, even if another stands on a taken tile.
    for (Cell c : shape)
        if (c.c < 0 || c.c >= columns || c.r < 0 || c.r >= rows) return Drop::OffBoard;
    for (Cell c : shape)
        if (std::find(taken.begin(), taken.end(), c) != taken.end()) return Drop::Occupied;
    return Drop::Fits;
}

float ShakeOffset(float t) {
    if (t <= 0 || t >= kShakeSeconds) return 0;
    const float u = t / kShakeSeconds;
    return kShakeWidth * (1 - u) * std::sin(u * 3 * 2 * 3.14159265f);
}

std::vector<int> ScatterPicks(eng::Random& random, int freeTiles, int cubes) {
    std::vector<int> picks;
    for (int i = 0; i < cubes && freeTiles > 0; ++i, --freeTiles) picks.push_back(random.Range(0, freeTiles));
    return picks;
}

}  // namespace DrawRules
