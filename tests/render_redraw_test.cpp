// Drawing only what changed: a frame that is the same as the one before is not drawn, and a
// frame drawn in part over the kept picture must be the picture a whole redraw gives. The
// real puzzle scene in play (the autoplayer tracing, cutting, coins flying) is the case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "game/stackrise/AutoPlayer.h"
#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"
#include "platform/Platform.h"
#include "support/Offscreen.h"
#include "support/ReturningPlayer.h"
#include "support/TestAssets.h"

namespace {

TEST(RenderRedraw, PartialFramesEqualWholeRedrawsAndSameFramesAreNotDrawn) {
    ReturningPlayer returning;
    eng::Engine& engine = returning.engine;
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform();
        renderer = std::make_unique<eng::Renderer>(*platform, eng::BakeAtlasInBackground(engine.content()));
    } catch (const std::exception& e) {
        FAIL() << "cannot draw headless: " << e.what();
    }
    engine.LoadSceneNow("Stackrise");
    stackrise::AutoPlayerOptions options;
    options.thinkFrames = 20;
    stackrise::AutoPlayer player(engine, options);

    const long whole = 540L * 960L;
    int partial = 0, skipped = 0;
    std::vector<std::uint8_t> kept, redrawn;
    int w = 0, h = 0;
    for (int frame = 0; frame < 700; ++frame) {
        player.BeforeFrame();
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (!renderer->lastFrameDrawn()) {
            ++skipped;
            continue;
        }
        if (renderer->lastFilledPixels() >= whole) continue;
        ++partial;
        if (partial % 7 != 1) continue;  // compare now and then: reading back is slow
        ASSERT_TRUE(renderer->ReadPixels(kept, w, h));
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        EXPECT_EQ(renderer->lastFilledPixels(), whole);
        ASSERT_TRUE(renderer->ReadPixels(redrawn, w, h));
        ASSERT_EQ(kept.size(), redrawn.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differing += kept[i] != redrawn[i];
        EXPECT_EQ(differing, 0u) << "frame " << frame;
    }
    EXPECT_GT(partial, 20);
    EXPECT_GT(skipped, 20);
    // With no change at all nothing is drawn; a window would present nothing either.
    renderer->Render(*engine.activeScene());
    renderer->Render(*engine.activeScene());
    EXPECT_FALSE(renderer->lastFrameDrawn());
    // A target that does not keep its picture is drawn whole whenever it changes.
    renderer->keepsFrame = false;
    for (int frame = 0; frame < 60; ++frame) {
        player.BeforeFrame();
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (renderer->lastFrameDrawn()) {
            EXPECT_EQ(renderer->lastFilledPixels(), whole);
        }
    }
}

}  // namespace
