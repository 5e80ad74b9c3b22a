// A window has no depth buffer of its own, and the renderer's kept target has one only while
// the scene draws depth-tested meshes: meshes must still hide each other by depth, drawn kept
// or straight, and adding or dropping the depth buffer must keep the picture the kept target
// holds (the next frame draws only what changed over it). The window is SDL's offscreen
// driver (asked for by name), whose framebuffer is the window's own, as on a desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/Platform.h"

namespace {

using eng::Color;
using eng::Vec3;

constexpr int kW = 180, kH = 320;
const Color kHigh = Color::Rgb255(220, 40, 40), kLow = Color::Rgb255(40, 40, 220);

class RenderDepth : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        try {
            plat::PlatformConfig config;
            config.headless = false;
            config.width = kW;
            config.height = kH;
            platform_ = plat::CreatePlatform(config);
            renderer_ = std::make_unique<eng::Renderer>(*platform_);
        } catch (const std::exception& e) {
            FAIL() << "cannot open an offscreen window: " << e.what();
        }
        ASSERT_EQ(platform_->FramebufferId(), 0u) << "the window draws into its own framebuffer";
        engine_.input().screenWidth = kW;
        engine_.input().screenHeight = kH;
        // Seen from above: a red cube over a blue one, the blue one drawn after it, so only
        // the depth test keeps it underneath; a sprite beside them; the cubes start off.
        engine_.RegisterScene("cubes", [this](eng::Scene& s) {
            Camera(s);
            Sprite(s);
            cubes_ = s.CreateObject("cubes");
            for (const auto& [y, color] : {std::pair{1.0f, kHigh}, std::pair{-1.0f, kLow}}) {
                eng::SceneObject* cube = s.CreateObject("cube", cubes_);
                cube->transform.localPosition = Vec3(0, y, 2);
                cube->transform.localScale = Vec3(1.5f);
                cube->AddComponent<eng::MeshRenderer>()->color = color;
            }
            cubes_->SetActive(false);
        });
        engine_.RegisterScene("flat", [this](eng::Scene& s) {
            Camera(s);
            Sprite(s);
        });
    }

    static void Camera(eng::Scene& s) {
        eng::SceneObject* cam = s.CreateObject("Main Camera");
        cam->transform.localPosition = Vec3(0, 10, 0);
        cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
        auto* c = cam->AddComponent<eng::Camera>();
        c->orthographic = true;
        c->orthographicSize = 5;
        c->backgroundColor = Color::Rgb255(20, 30, 40);
    }
    void Sprite(eng::Scene& s) {
        eng::SceneObject* o = sprite_ = s.CreateObject("sprite");
        o->transform.localPosition = Vec3(0, 0, -2);
        o->transform.localRotation = eng::EulerDegrees(90, 0, 0);
        o->AddComponent<eng::SpriteRenderer>()->color = Color(0.2f, 0.8f, 0.3f);
    }

    std::vector<std::uint8_t> Frame() {
        engine_.StepFrame();
        renderer_->Render(*engine_.activeScene());
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer_->ReadPixels(rgba, w, h));
        return rgba;
    }
    // The frame as it is drawn, in part, against the same frame drawn whole.
    void ExpectSameAsWholeRedraw(const char* when) {
        const std::vector<std::uint8_t> drawn = Frame();
        EXPECT_TRUE(renderer_->lastFrameDrawn()) << when;
        EXPECT_LT(renderer_->lastFilledPixels(), long{kW} * kH) << when << ": drawn in part";
        renderer_->Invalidate();
        const std::vector<std::uint8_t> whole = Frame();
        ASSERT_EQ(drawn.size(), whole.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != whole[i];
        EXPECT_EQ(differing, 0u) << when;
    }
    // The cubes' pixel, from the top left: world (0, 2) is above the middle of the window.
    static Color CubePixel(const std::vector<std::uint8_t>& rgba) {
        const int x = kW / 2, y = kH / 2 - static_cast<int>(2 * kH / 10.0f);
        const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
        return Color::Rgb255(rgba[i], rgba[i + 1], rgba[i + 2]);
    }

    eng::Engine engine_;
    std::unique_ptr<plat::Platform> platform_;
    std::unique_ptr<eng::Renderer> renderer_;
    eng::SceneObject* cubes_ = nullptr;
    eng::SceneObject* sprite_ = nullptr;
};

TEST_F(RenderDepth, MeshesHideEachOtherByDepthDrawnKeptOrStraight) {
    for (const std::optional<bool> keeps : {std::optional<bool>(), std::optional<bool>(false)}) {
        renderer_->keepsFrame = keeps;
        engine_.LoadSceneNow("cubes");
        cubes_->SetActive(true);
        const Color shown = CubePixel(Frame());
        const char* how = keeps ? "drawn straight into the window" : "drawn into the kept target";
        EXPECT_GT(shown.r, shown.b + 0.3f) << how << ": the upper, red cube shows";
    }
}

TEST_F(RenderDepth, AddingAndDroppingTheDepthBufferKeepsTheKeptPicture) {
    engine_.LoadSceneNow("cubes");
    Frame();
    Frame();  // a still frame of pictures only: the target has no depth
    cubes_->SetActive(true);
    ExpectSameAsWholeRedraw("the first frame with meshes, drawn only where they came");
    cubes_->SetActive(false);
    ExpectSameAsWholeRedraw("the meshes gone, the depth buffer kept");
    engine_.LoadSceneNow("flat");
    Frame();
    sprite_->transform.localPosition.x += 0.5f;
    ExpectSameAsWholeRedraw("another scene without meshes, the depth buffer dropped");
}

}  // namespace
