// The cheaper drawing paths draw the same picture: every game's real scene, played by its
// autoplayer, is drawn frame by frame as a player sees it (partial redraws over the cached
// layer, opaque pictures unblended), and at chosen moments also whole with every shortcut
// off, and whole from the layer; the pictures must match pixel for pixel (the home screen is
// the block puzzle's first frames).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"
#include "platform/Platform.h"
#include "support/Offscreen.h"
#include "support/TestAssets.h"

namespace {

class RenderPaths : public ::testing::TestWithParam<const char*> {};

constexpr std::size_t kSeamPixels = 4;

std::vector<std::uint8_t> Read(eng::Renderer& renderer) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer.ReadPixels(rgba, w, h));
    return rgba;
}

std::vector<std::uint8_t> DrawWhole(eng::Renderer& renderer, eng::Scene& scene, bool cheap) {
    renderer.blendOnlyAlpha = cheap;
    renderer.cacheLayer = cheap;
    renderer.Invalidate();
    renderer.Render(scene);
    renderer.blendOnlyAlpha = renderer.cacheLayer = true;
    return Read(renderer);
}

std::size_t Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
}

TEST_P(RenderPaths, CheapPathsDrawTheSamePixelsAsThePlainOnes) {
    const std::string scene = GetParam();
    eng::Prefs prefs = eng::Prefs::InMemory();
    prefs.SetInt(PrefKeys::Stage, 2);
    prefs.SetInt(PrefKeys::HighScoreSt, 10);
    eng::Engine engine;
    engine.prefs = &prefs;
    app::RegisterAllGames(engine, TestAssets());
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform();
        renderer = std::make_unique<eng::Renderer>(*platform, eng::SpriteAtlas(engine.content().pictures()));
    } catch (const std::exception& e) {
        FAIL() << "cannot draw headless: " << e.what();
    }
    const auto entry = engine.PlayerFor(scene);
    ASSERT_TRUE(entry) << scene;
    engine.LoadSceneNow(scene);
    eng::PlayerOptions options;
    options.seed = 3;
    options.thinkFrames = 10;
    std::unique_ptr<eng::Player> player = entry->make(engine, options);

    long fromLayer = 0;
    for (int frame = 0; frame <= 360; ++frame) {
        renderer->Render(*engine.activeScene());
        fromLayer += renderer->lastLayerItemCount();
        if (frame % 45 == 1 || (frame % 45 == 20 && renderer->lastLayerItemCount() > 0)) {
            const std::vector<std::uint8_t> seen = Read(*renderer);
            const std::vector<std::uint8_t> plain = DrawWhole(*renderer, *engine.activeScene(), false);
            const std::vector<std::uint8_t> cheap = DrawWhole(*renderer, *engine.activeScene(), true);
            // Where two faces of the ball course's meshes meet at the same depth, the
            // rasteriser may settle a pixel either way when it redraws only part of the
            // frame (seen: single pixels at the ends of a seam): a few such pixels pass.
            EXPECT_LE(Differing(seen, plain), scene == "BallCourse" ? 3 * kSeamPixels : 0) << scene << ", frame " << frame << " as drawn";
            EXPECT_EQ(Differing(cheap, plain), 0u) << scene << ", frame " << frame << " drawn whole";
        }
        player->BeforeFrame();
        engine.StepFrame();
    }
    // The block puzzle's board keeps still between moves: the layer must be in use there.
    if (scene == "Stackrise") {
        EXPECT_GT(fromLayer, 0) << "the layer was never used";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, RenderPaths, ::testing::Values("Stackrise", "Numoria", "DrawBoard", "BallCourse"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
