// Build-time work for the page, run under Node: draws the app icons with the game's own picture
// code (the tutorial's square of four cubes, in the block puzzle's colours, on its header blue)
// and bakes the sprite atlas that the page ships, so a phone does not draw every picture at its
// first start.
//   stackrise_icons ASSETS_DIR OUT_DIR BAKE_DIR   writes icon-192.png, icon-512.png and the atlas
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Games.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/PictureCanvas.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Screenshot.h"

namespace {

const eng::Color kBackground = eng::Color::Rgb255(61, 139, 216);
const eng::Color kCube = eng::Color::Rgb255(214, 214, 24);

std::vector<std::uint8_t> Icon(const eng::PictureRecipe& cube, int size) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        out[i] = std::uint8_t(kBackground.r * 255 + 0.5f);
        out[i + 1] = std::uint8_t(kBackground.g * 255 + 0.5f);
        out[i + 2] = std::uint8_t(kBackground.b * 255 + 0.5f);
        out[i + 3] = 255;
    }
    // Two by two cubes in the middle 56 %, inside the safe circle of a maskable icon.
    const int cell = size * 28 / 100, origin = (size - 2 * cell) / 2;
    eng::pic::Canvas canvas(cell, cell);
    cube.draw(canvas);
    const std::vector<std::uint8_t> face = canvas.ToRgba8();
    for (int q = 0; q < 4; ++q) {
        const int ox = origin + (q % 2) * cell, oy = origin + (q / 2) * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const std::uint8_t* s = &face[(static_cast<std::size_t>(y) * cell + x) * 4];
                std::uint8_t* d = &out[(static_cast<std::size_t>(oy + y) * size + ox + x) * 4];
                const float a = s[3] / 255.0f;
                // The cube face is drawn light and tinted when shown, as the sprites are.
                const float tint[3] = {kCube.r, kCube.g, kCube.b};
                for (int k = 0; k < 3; ++k) d[k] = std::uint8_t(s[k] * tint[k] * a + d[k] * (1 - a) + 0.5f);
            }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: stackrise_icons ASSETS_DIR OUT_DIR BAKE_DIR\n");
        return 2;
    }
    try {
        eng::Engine engine{eng::EngineConfig{}};
        app::RegisterAllGames(engine, argv[1]);
        const eng::PictureRecipe* cube = nullptr;
        for (const auto& p : engine.content().pictures())
            if (p.name == "cube") cube = &p;
        if (!cube) {
            std::fprintf(stderr, "stackrise_icons: no picture named 'cube' is registered\n");
            return 1;
        }
        for (int size : {192, 512}) {
            std::string error;
            const std::string path = std::string(argv[2]) + "/icon-" + std::to_string(size) + ".png";
            if (!eng::WritePng(path, Icon(*cube, size), size, size, &error)) {
                std::fprintf(stderr, "stackrise_icons: %s\n", error.c_str());
                return 1;
            }
        }
        std::filesystem::create_directories(argv[3]);
        std::filesystem::remove(eng::SpriteAtlas::CacheFile(argv[3]));
        eng::SpriteAtlas::LoadOrBake(engine.content().pictures(), argv[3]);
        if (!std::filesystem::exists(eng::SpriteAtlas::CacheFile(argv[3]))) {
            std::fprintf(stderr, "stackrise_icons: the atlas could not be written to %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stackrise_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
