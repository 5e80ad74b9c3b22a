// The cheaper drawing paths draw the same picture: every game's real scene, played by its
// autoplayer, is drawn whole with them on and then off at the same moment, and the two
// pictures must match pixel for pixel (the home screen is the block puzzle's first frames).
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

std::vector<std::uint8_t> DrawWhole(eng::Renderer& renderer, eng::Scene& scene, bool cheap) {
    renderer.blendOnlyAlpha = cheap;
    renderer.Invalidate();
    renderer.Render(scene);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer.ReadPixels(rgba, w, h));
    return rgba;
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

    for (int frame = 0; frame <= 360; ++frame) {
        if (frame % 45 == 1) {
            const std::vector<std::uint8_t> cheap = DrawWhole(*renderer, *engine.activeScene(), true);
            const std::vector<std::uint8_t> plain = DrawWhole(*renderer, *engine.activeScene(), false);
            ASSERT_EQ(cheap.size(), plain.size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < cheap.size(); ++i) differing += cheap[i] != plain[i];
            EXPECT_EQ(differing, 0u) << scene << ", frame " << frame;
        }
        player->BeforeFrame();
        engine.StepFrame();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, RenderPaths, ::testing::Values("Stackrise", "Numoria", "DrawBoard", "BallCourse"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
