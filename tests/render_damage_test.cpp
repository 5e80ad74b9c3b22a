// Drawing only the damaged cells: a sprite that slides left by less than a cell leaves a
// strip behind it that the frame before still shows. The part drawn again must take that
// strip back, so the picture is the one a whole redraw gives, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/Platform.h"
#include "support/Offscreen.h"

namespace {

using eng::Color;
using eng::Vec3;

// The portrait shape of the game at a sixteenth of the pixels.
constexpr int kW = 144, kH = 256;

struct Slide {
    const char* what;
    float right;  // the sprite's right edge before the slide, in pixels from the left
    float by;     // how far it slides left, in pixels
};

// The flat sprites seen from straight above with one world unit to a pixel: world x is the
// pixel column, world z the pixel row counted from the bottom.
eng::SpriteRenderer* FlatSprite(eng::Scene& s, const char* name, float left, float bottom, float w, float h,
                                Color color) {
    eng::SceneObject* o = s.CreateObject(name);
    o->transform.localPosition = Vec3(left + w / 2, 0, bottom + h / 2);
    o->transform.localRotation = eng::EulerDegrees(90, 0, 0);
    auto* sr = o->AddComponent<eng::SpriteRenderer>();
    sr->size = {w, h};
    sr->color = color;
    return sr;
}

TEST(RenderDamage, ASpriteSlidLeftByLessThanACellLeavesNoTrace) {
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform(kW, kH);
        renderer = std::make_unique<eng::Renderer>(*platform);
    } catch (const std::exception& e) {
        FAIL() << "cannot draw headless: " << e.what();
    }

    // Cell borders lie at multiples of 8; a pixel shows a sprite when its centre is inside.
    const Slide slides[] = {
        // Columns 80 to 82 are left behind, in a cell the sprite no longer reaches.
        {"the strip left behind lies past a cell border", 83, 5},
        // Columns 86 to 90, across the border at 88 that lies inside a 16-pixel cell.
        {"the strip crosses a border within sixteen pixels", 91, 5},
        // Column 96 alone is left behind, a cell beyond where the sprite now ends.
        {"nearly a whole cell, off a cell's first column", 96.75f, 15.5f},
        // Column 80, the first of its cell, is left by less than a pixel.
        {"half a pixel, off a cell's first column", 80.75f, 0.5f},
        // Column 47 is newly covered, the last of the cell before the one the sprite began in.
        {"the left edge crosses into the cell before", 88.25f, 1},
    };
    for (const Slide& c : slides) {
        SCOPED_TRACE(c.what);
        eng::Engine engine;
        engine.input().screenWidth = kW;
        engine.input().screenHeight = kH;
        eng::SpriteRenderer* mover = nullptr;
        engine.RegisterScene("slide", [&](eng::Scene& s) {
            eng::SceneObject* cam = s.CreateObject("Main Camera");
            cam->transform.localPosition = Vec3(kW / 2.0f, 10, kH / 2.0f);
            cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
            auto* camera = cam->AddComponent<eng::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = kH / 2.0f;
            camera->backgroundColor = Color::Rgb255(20, 30, 40);
            // A still sprite the mover half covers, and the mover: see-through, so a part
            // drawn twice or not cleared first would show in its colour.
            FlatSprite(s, "still", 20, 90, 70, 20, Color::Rgb255(40, 200, 90));
            mover = FlatSprite(s, "mover", c.right - 40, 101, 40, 24, Color(1, 0.2f, 0.1f, 0.6f));
        });
        ASSERT_TRUE(engine.LoadSceneNow("slide"));

        renderer->Invalidate();
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        mover->transform().localPosition.x -= c.by;
        engine.StepFrame();
        renderer->Render(*engine.activeScene());
        ASSERT_TRUE(renderer->lastFrameDrawn());
        ASSERT_LT(renderer->lastFilledPixels(), kW * kH / 4) << "not drawn in part";
        std::vector<std::uint8_t> partial, whole;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadPixels(partial, w, h));

        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        ASSERT_EQ(renderer->lastFilledPixels(), static_cast<long>(kW) * kH);
        ASSERT_TRUE(renderer->ReadPixels(whole, w, h));
        ASSERT_EQ(partial.size(), whole.size());
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < whole.size(); i += 4) {
            const bool same = partial[i] == whole[i] && partial[i + 1] == whole[i + 1] && partial[i + 2] == whole[i + 2];
            if (!same && differing++ == 0) first = i / 4;
        }
        EXPECT_EQ(differing, 0u) << "first at column " << first % static_cast<std::size_t>(w) << ", row "
                                 << first / static_cast<std::size_t>(w) << " from the top";
    }
}

}  // namespace

// A small thing that changes (a digit, a spark) is drawn again with little of what lies
// round it: a 4-pixel square whose colour changes redraws at most four times its box with the
// pixel of margin round it, wherever it stands on the cell grid.
TEST(RenderDamage, ASmallChangeRedrawsLittleMoreThanItself) {
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    try {
        platform = OffscreenPlatform(kW, kH);
        renderer = std::make_unique<eng::Renderer>(*platform);
    } catch (const std::exception& e) {
        FAIL() << "cannot draw headless: " << e.what();
    }
    for (const float left : {34.0f, 41.0f, 46.0f}) {
        SCOPED_TRACE(left);
        eng::Engine engine;
        engine.input().screenWidth = kW;
        engine.input().screenHeight = kH;
        eng::SpriteRenderer* dot = nullptr;
        engine.RegisterScene("dot", [&](eng::Scene& s) {
            eng::SceneObject* cam = s.CreateObject("Main Camera");
            cam->transform.localPosition = Vec3(kW / 2.0f, 10, kH / 2.0f);
            cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
            auto* camera = cam->AddComponent<eng::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = kH / 2.0f;
            FlatSprite(s, "ground", 0, 0, kW, kH, Color::Rgb255(40, 200, 90));
            dot = FlatSprite(s, "dot", left, 34, 4, 4, Color::Rgb255(200, 40, 40));
        });
        ASSERT_TRUE(engine.LoadSceneNow("dot"));
        renderer->Invalidate();
        renderer->Render(*engine.activeScene());
        dot->color = Color::Rgb255(40, 40, 200);
        renderer->Render(*engine.activeScene());
        ASSERT_TRUE(renderer->lastFrameDrawn());
        EXPECT_LE(renderer->lastFilledPixels(), 4 * 6 * 6);
    }
}
