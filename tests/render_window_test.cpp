// A window keeps its picture: it is drawn into a kept target and copied to the window, so a
// frame in play is drawn only where it changed and still shows what a whole redraw shows,
// presented or not. The window here is SDL's offscreen driver (asked for by name), whose
// framebuffer is the window's own, as on a desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/AutoPlayer.h"
#include "platform/Platform.h"
#include "support/ReturningPlayer.h"
#include "support/TestAssets.h"

namespace {

std::unique_ptr<plat::Platform> OffscreenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::PlatformConfig config;
    config.headless = false;
    return plat::CreatePlatform(config);
}

TEST(RenderWindow, PartialFramesReachTheWindowAndEqualWholeRedraws) {
    ReturningPlayer returning;
    eng::Engine& engine = returning.engine;
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenWindow();
        renderer = std::make_unique<eng::Renderer>(*platform, eng::BakeAtlasInBackground(engine.content()));
    } catch (const std::exception& e) {
        FAIL() << "cannot open an offscreen window: " << e.what();
    }
    ASSERT_EQ(platform->FramebufferId(), 0u) << "the window draws into its own framebuffer";
    engine.LoadSceneNow("Stackrise");
    stackrise::AutoPlayerOptions options;
    options.thinkFrames = 20;
    stackrise::AutoPlayer player(engine, options);

    const long whole = 540L * 960L;
    int partial = 0, compared = 0;
    std::vector<std::uint8_t> kept, redrawn;
    int w = 0, h = 0;
    for (int frame = 0; frame < 400; ++frame) {
        player.BeforeFrame();
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (!renderer->lastFrameDrawn()) continue;
        platform->Present();
        if (renderer->lastFilledPixels() >= whole) continue;
        if (++partial % 9 != 1) continue;  // reading back is slow
        ++compared;
        ASSERT_TRUE(renderer->ReadPixels(kept, w, h));
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        ASSERT_EQ(renderer->lastFilledPixels(), whole);
        ASSERT_TRUE(renderer->ReadPixels(redrawn, w, h));
        ASSERT_EQ(kept.size(), redrawn.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differing += kept[i] != redrawn[i];
        EXPECT_EQ(differing, 0u) << "frame " << frame;
    }
    EXPECT_GT(partial, 20) << "a window in play draws most frames in part";
    EXPECT_GT(compared, 2);

    // Drawing straight into the window's buffer, every changed frame is drawn whole.
    renderer->keepsFrame = false;
    for (int frame = 0; frame < 40; ++frame) {
        player.BeforeFrame();
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (renderer->lastFrameDrawn()) {
            EXPECT_EQ(renderer->lastFilledPixels(), whole);
        }
    }
}

}  // namespace
