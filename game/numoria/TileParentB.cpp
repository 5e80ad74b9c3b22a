/*
 * Runs the strip's flash as a per-frame routine that blends the tiles to the second tint and back;
 * a new trigger replaces a running flash.
 */
#include "game/numoria/TileParentB.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"

void TileParentB::Paint(float blend) {
    const eng::Color c = eng::Color::Lerp(bgColors[0], bgColors[1], std::clamp(blend, 0.0f, 1.0f));
    const std::size_t n = std::min<std::size_t>(sprites.size(), 5);
    for (std::size_t i = 0; i < n; ++i)
        if (sprites[i]) sprites[i]->color = c;
}

void TileParentB::Start() { Paint(0); }

void TileParentB::BackTileF() {
    StopRoutine("BackTileI");
    StartRoutine("BackTileI", BackTileI());
}

eng::Routine TileParentB::BackTileI() {
    float b = 0;
    // Six steps of 0.17 reach 1.02, which Paint clamps to 1; the way down ends at -0.02.
    while (b < 0.95f) {
        b += 0.17f;
        Paint(b);
        co_await eng::NextFrame();
    }
    b = 1;
    co_await eng::NextFrame();
    while (b > 0.05f) {
        b -= 0.17f;
        Paint(b);
        co_await eng::NextFrame();
    }
    Paint(0);
}
