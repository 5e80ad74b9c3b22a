// The cheaper drawing paths draw the same picture: every game's real scene, played by its
// autoplayer, is drawn frame by frame as a player sees it (partial redraws over the cached
// layer, opaque pictures unblended), and at chosen moments also whole with every shortcut
// off, and whole from the layer; the pictures must match pixel for pixel (the home screen is
// the block puzzle's first frames).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Content.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/numoria/ShapeCheckerB.h"
#include "game/stackrise/StackriseLooks.h"
#include "game/common/PrefKeys.h"
#include "platform/Platform.h"
#include "support/Offscreen.h"
#include "support/ReturningPlayer.h"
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
    ReturningPlayer returning;
    eng::Engine& engine = returning.engine;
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

// The number puzzle's alarm pulses the rim round its board: each frame of a pulse redraws
// the rim and not the board inside it, and what it redraws is what a whole redraw gives.
TEST(AlarmPulse, RedrawsTheRimAndNotTheBoard) {
    ReturningPlayer returning;
    eng::Engine& engine = returning.engine;
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform();
        renderer = std::make_unique<eng::Renderer>(*platform, eng::SpriteAtlas(engine.content().pictures()));
    } catch (const std::exception& e) {
        FAIL() << "cannot draw headless: " << e.what();
    }
    engine.LoadSceneNow("Numoria");
    for (int i = 0; i < 60; ++i) {
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
    }
    ShapeCheckerB* sc = nullptr;
    for (const auto& o : engine.activeScene()->objects())
        if (auto* c = o->GetComponent<ShapeCheckerB>()) sc = c;
    ASSERT_NE(sc, nullptr);
    const long window = static_cast<long>(platform->DrawableWidth()) * platform->DrawableHeight();
    sc->AlertRed();
    long most = 0;
    int drawn = 0;
    // The first pulse: up, held, down.
    for (int frame = 0; frame < 24; ++frame) {
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        if (!renderer->lastFrameDrawn()) continue;
        ++drawn;
        most = std::max(most, renderer->lastFilledPixels());
        if (frame % 6 == 3) {
            const std::vector<std::uint8_t> seen = Read(*renderer);
            EXPECT_EQ(Differing(seen, DrawWhole(*renderer, *engine.activeScene(), false)), 0u) << "frame " << frame;
        }
    }
    EXPECT_GT(drawn, 10) << "the pulse did not show";
    // The board's backdrop alone is some 40 % of the window.
    EXPECT_LT(most, window / 4) << "a pulse frame redrew the board";
}

// A picture at its natural size with its corners on pixel corners is sampled with nearest
// filtering; moved by part of a pixel or scaled it is filtered; either way the pixels are those
// of the plain path.
TEST(NearestFiltering, OnlyAPictureOnWholePixelsAtItsNaturalSizeAndWithTheSamePixels) {
    constexpr int kW = 180, kH = 320;
    constexpr float kPixelsPerUnit = kH / 10.0f;  // orthographic size 5
    eng::Content looks;
    RegisterStackriseLooks(looks);
    const eng::SpriteAtlas atlas(looks.pictures());
    const eng::AtlasRegion* coin = atlas.Find("coin");
    ASSERT_NE(coin, nullptr);
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform(kW, kH);
        renderer = std::make_unique<eng::Renderer>(*platform, eng::SpriteAtlas(looks.pictures()));
    } catch (const std::exception& e) {
        FAIL() << "cannot draw headless: " << e.what();
    }
    struct Case {
        const char* what;
        float shiftPixels, scale;
        bool nearest;
    };
    const Case cases[] = {
        {"natural size on whole pixels", 0, 1, true},
        {"shifted by a third of a pixel", 1.0f / 3, 1, false},
        {"scaled by half again", 0, 1.5f, false},
    };
    for (const Case& c : cases) {
        eng::Engine engine;
        engine.input().screenWidth = kW;
        engine.input().screenHeight = kH;
        const float w = static_cast<float>(coin->w), h = static_cast<float>(coin->h);
        engine.RegisterScene("coin", [&](eng::Scene& s) {
            eng::SceneObject* cam = s.CreateObject("Main Camera");
            cam->transform.localPosition = eng::Vec3(0, 10, 0);
            cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
            auto* camera = cam->AddComponent<eng::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = 5;
            eng::SceneObject* o = s.CreateObject("Coin");
            // Odd sizes centre on a pixel's middle, even ones on its corner.
            const auto centre = [&](float texels) { return (std::fmod(texels, 2.0f) * 0.5f + 7 + c.shiftPixels) / kPixelsPerUnit; };
            o->transform.localPosition = eng::Vec3(centre(w), 0, centre(h));
            o->transform.localRotation = eng::EulerDegrees(90, 0, 0);
            auto* sr = o->AddComponent<eng::SpriteRenderer>();
            sr->sprite = "coin";
            sr->size = eng::Vec2(w, h) * (c.scale / kPixelsPerUnit);
        });
        engine.LoadSceneNow("coin");
        // Still frames warm the shaders, the nearest ones among them.
        for (int i = 0; i < 40; ++i) renderer->Render(*engine.activeScene());
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        EXPECT_EQ(renderer->lastNearestTriangles() > 0, c.nearest) << c.what;
        const std::vector<std::uint8_t> cheap = Read(*renderer);
        const std::vector<std::uint8_t> plain = DrawWhole(*renderer, *engine.activeScene(), false);
        EXPECT_EQ(Differing(cheap, plain), 0u) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, RenderPaths, ::testing::Values("Stackrise", "Numoria", "DrawBoard", "BallCourse"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
