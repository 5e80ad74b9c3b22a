/*
 * Works out the board's layer masks, scores, drag positions and scatter draws from the arguments
 * alone, apart from the random source that ScatterPicks draws on.
 */
#include "game/drawboard/DrawRules.h"

#include "engine/core/Random.h"

namespace DrawRules {

int LayerNamed(std::string_view name) {
    if (name == "Floor") return kFloorLayer;
    if (name == "Wall") return kWallLayer;
    return -1;
}

std::uint32_t LayerMask(std::string_view name) {
    const int layer = LayerNamed(name);
    // "Floor" gives 256. The -1 of an unknown name must not reach the shift, which would be
    // undefined.
    return layer < 0 ? 0u : 1u << layer;
}

Placement Place(int scoreBefore, int cubes) {
    Placement p{scoreBefore, 0};
    // With 10 points before and 3 cubes, Score goes 11, 13, 16 and ScoreAdd ends at 3.
    for (int i = 0; i < cubes; ++i) {
        p.ScoreAdd += 1;
        p.Score += p.ScoreAdd;
    }
    return p;
}

eng::Vec3 TileDragPos(eng::Vec3 tileLocal) { return {tileLocal.x, 0.0f, tileLocal.z + kSnapShiftZ}; }

eng::Vec3 WallDragPos(eng::Vec3 hitPoint) { return {hitPoint.x, 0.0f, hitPoint.z}; }

std::vector<int> ScatterPicks(eng::Random& random, int freeTiles, int cubes) {
    std::vector<int> picks;
    for (int i = 0; i < cubes && freeTiles > 0; ++i, --freeTiles) picks.push_back(random.Range(0, freeTiles));
    return picks;
}

}  // namespace DrawRules
