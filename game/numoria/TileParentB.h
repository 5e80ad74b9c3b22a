// One floor strip under a row of the number puzzle's board: its tiles rest in one tint and
// flash towards a second when the row above them is emptied. The board controller holds one
// per row, indexed by row.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {
class SpriteRenderer;
}

class TileParentB : public eng::Component {
public:
    std::vector<eng::SpriteRenderer*> sprites;  // (scene) the flash tints the first 5
    std::array<eng::Color, 2> bgColors{};       // (scene) [0] resting, [1] flash

    void Start() override;
    void BackTileF();
    eng::Routine BackTileI();

private:
    void Paint(float blend);
};
