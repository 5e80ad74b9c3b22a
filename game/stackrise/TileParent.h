// One floor row under a board row: six floor tiles, coloured for day or night and flashed when
// the row above them is emptied. The board controller holds nine, index = board row.
#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {
class SpriteRenderer;
}

class TileParent : public eng::Component {
public:
    std::array<eng::SpriteRenderer*, 6> sprites{};  // (scene) the tiles, column 0 to 5
    // (scene) [0] night base, [1] night flash, [2] day base, [3] day flash.
    std::array<eng::Color, 4> bgColors{};
    bool nightM = false;  // (scene) start value; toggled with the board's night mode

    void Start() override;
    void NightModeSw();
    // The row sweep: starts the flash.
    void BackTileF();
    eng::Routine BackTileI();

private:
    eng::Color Base() const { return nightM ? bgColors[0] : bgColors[2]; }
    eng::Color Flash() const { return nightM ? bgColors[1] : bgColors[3]; }
    void Paint(const eng::Color& c);
};
