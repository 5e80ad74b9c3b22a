/*
 * Paints a row of tiles in one colour, and flashes it by blending from the base colour to the
 * flash colour and back, in a routine spread over frames.
 */
#include "game/stackrise/TileParent.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"

void TileParent::Paint(const eng::Color& c) {
    for (auto* tile : sprites)
        if (tile) tile->color = c;
}

void TileParent::Start() { Paint(Base()); }

void TileParent::NightModeSw() {
    nightM = !nightM;
    Paint(Base());
}

void TileParent::BackTileF() { StartRoutine("BackTileI", BackTileI()); }

eng::Routine TileParent::BackTileI() {
    // The pair is read at every step, so a night switch during the flash takes effect at once.
    auto shade = [this](float c) { Paint(eng::Color::Lerp(Base(), Flash(), std::clamp(c, 0.0f, 1.0f))); };
    float c = 0;
    co_await eng::Wait(0.02);
    for (;;) {
        // Six steps each way: 0.17 up to 1.02, then from 1 down to -0.02. shade clamps both
        // overshoots to the pure colours.
        c += 0.17f;
        shade(c);
        co_await eng::NextFrame();
        if (c >= 0.95f) break;
        co_await eng::Wait(0.02);
    }
    c = 1;
    co_await eng::Wait(0.01);
    while (c > 0.05f) {
        co_await eng::Wait(0.02);
        c -= 0.17f;
        shade(c);
        co_await eng::NextFrame();
    }
    Paint(Base());
}
