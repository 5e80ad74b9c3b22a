// Drawing: the order of transparent sprites, the shape of image fills and solid meshes, particle
// effects, and real frames drawn headless with GL and read back (meshes, sprites, particles, UI,
// text, placeholders).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/FillGeometry.h"
#include "engine/render/gl/MeshData.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseLooks.h"
#include "platform/Platform.h"
#include "support/Offscreen.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// --- sprite order -------------------------------------------------------------------------

TEST(SpriteDrawOrder, FarthestAlongTheAxisFirstThenSortingOrderThenCreation) {
    // Expected results are positions in keys, not creation numbers. In the first case z values 1,
    // 8 and 4 give {1, 2, 0}: the key with z 8, then 4, then 1. The last number of a key is its
    // creation number and decides when the rest ties, so 9, 4 and 6 also give {1, 2, 0}.
    struct Case {
        const char* what;
        std::vector<eng::SpriteSortKey> keys;
        Vec3 axis;
        std::vector<std::size_t> want;
    };
    // Distance is the position's dot product with the axis, largest first. With the axis (0, -1,
    // 0) the y values 1, -2 and 3 become -1, 2 and -3, hence {1, 0, 2}. Using a negative axis
    // catches code that reads a coordinate directly and forgets its sign.
    const Case cases[] = {
        {"larger z is farther on the puzzle's axis",
         {{{0, 0, 1}, 0, 1}, {{0, 0, 8}, 0, 2}, {{0, 0, 4}, 0, 3}}, {0, 0, 1}, {1, 2, 0}},
        {"other coordinates do not count",
         {{{9, 0, 1}, 0, 1}, {{-9, 5, 2}, 0, 2}}, {0, 0, 1}, {1, 0}},
        {"a tie draws the lower sorting order first",
         {{{0, 0, 3}, 5, 1}, {{0, 0, 3}, -1, 2}, {{0, 0, 3}, 2, 3}}, {0, 0, 1}, {1, 2, 0}},
        {"a full tie keeps creation order",
         {{{1, 0, 3}, 0, 9}, {{2, 0, 3}, 0, 4}, {{3, 0, 3}, 0, 6}}, {0, 0, 1}, {1, 2, 0}},
        {"another axis",
         {{{0, 1, 0}, 0, 1}, {{0, -2, 0}, 0, 2}, {{0, 3, 0}, 0, 3}}, {0, -1, 0}, {1, 0, 2}},
        {"nothing to draw", {}, {0, 0, 1}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::SpriteDrawOrder(c.keys, c.axis), c.want) << c.what;
}

// --- image fills --------------------------------------------------------------------------

float Area(const std::vector<Vec2>& tris) {
    float a = 0;
    // Three consecutive points make one triangle. Writing the bound as i + 2 < size keeps the
    // unsigned arithmetic from wrapping on an empty list, which gives area 0.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        // The absolute value makes winding irrelevant here. Overlapping triangles would be counted
        // twice, so a sum that equals the expected area, together with matching bounds, speaks for
        // a fill without overlaps or holes.
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Works per component, so the result is the lower left corner of the bounds and need not be one of
// the points. An empty list gives back 1e9, which is why empty fills are checked with empty() and
// not through the bounds.
Vec2 Min(const std::vector<Vec2>& pts) {
    Vec2 m(1e9f);
    for (Vec2 p : pts) m = glm::min(m, p);
    return m;
}

Vec2 Max(const std::vector<Vec2>& pts) {
    Vec2 m(-1e9f);
    for (Vec2 p : pts) m = glm::max(m, p);
    return m;
}

// Compares area and bounds together because neither is enough alone: a horizontal fill of 0.3 from
// the right would have the correct area, and a radial fill of 0.875 has the same bounds as the
// full square.
TEST(ImageFill, CoversTheRightPartOfThePicture) {
    using eng::FillMethod;
    struct Case {
        FillMethod method;
        float amount;
        float area;
        Vec2 min, max;  // bounds of what shows
    };
    // The picture is the unit square with y pointing up, and radial fills turn clockwise from
    // twelve o'clock about (0.5, 0.5). At 0.875 the missing eighth is the triangle between the
    // centre, the top left corner and the top middle, area 0.125; the corner itself is still
    // reached, so the bounds stay (0, 0) to (1, 1).
    const Case cases[] = {
        {FillMethod::None, 0.3f, 1.0f, {0, 0}, {1, 1}},           // no fill ignores the amount
        {FillMethod::Horizontal, 0.3f, 0.3f, {0, 0}, {0.3f, 1}},  // from the left
        {FillMethod::Vertical, 0.7f, 0.7f, {0, 0}, {1, 0.7f}},    // from the bottom
        {FillMethod::Radial360, 0.25f, 0.25f, {0.5f, 0.5f}, {1, 1}},  // twelve to three o'clock
        {FillMethod::Radial360, 0.5f, 0.5f, {0.5f, 0}, {1, 1}},       // the right half
        {FillMethod::Radial360, 0.875f, 0.875f, {0, 0}, {1, 1}},
        {FillMethod::Horizontal, 1.5f, 1.0f, {0, 0}, {1, 1}},  // clamped
    };
    for (const Case& c : cases) {
        const auto tris = eng::gl::FillTriangles(c.method, c.amount);
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " amount " << c.amount);
        EXPECT_NEAR(Area(tris), c.area, 1e-4f);
        EXPECT_NEAR(Min(tris).x, c.min.x, 1e-4f);
        EXPECT_NEAR(Min(tris).y, c.min.y, 1e-4f);
        EXPECT_NEAR(Max(tris).x, c.max.x, 1e-4f);
        EXPECT_NEAR(Max(tris).y, c.max.y, 1e-4f);
    }
    // Zero and negative amounts must give no triangles at all, not flat ones with zero area.
    EXPECT_TRUE(eng::gl::FillTriangles(FillMethod::Radial360, 0.0f).empty());
    EXPECT_TRUE(eng::gl::FillTriangles(FillMethod::Horizontal, -1.0f).empty());
}

// --- solid meshes -------------------------------------------------------------------------

// Outward winding gives a positive volume; a face turned inwards subtracts itself twice and
// is culled when drawn.
float Volume(const eng::gl::MeshData& m) {
    float v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        // Adds the signed volume of the tetrahedron from the origin to each triangle. For the unit
        // cube each face lies 0.5 from the origin with area 1 and gives 0.5 / 3, so six faces add
        // up to 1. Had one face been wound inwards, the sum would drop by twice its share, to 2/3.
        v += glm::dot(a, glm::cross(b, c)) / 6;
    }
    return v;
}

TEST(Meshes, ClosedMeshesFillTheUnitCubeWoundOutwards) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        eng::MeshKind kind;
        float volume, tolerance;
    };
    for (const Case& c : {Case{eng::MeshKind::Cube, 1, 1e-5f}, Case{eng::MeshKind::RoundedCube, 0.976f, 0.04f},
                          Case{eng::MeshKind::LowRoundedCube, 0.976f, 0.04f},
                          Case{eng::MeshKind::Sphere, kPi / 6, 0.05f}, Case{eng::MeshKind::Cylinder, kPi / 4, 0.02f},
                          Case{eng::MeshKind::Ramp, 0.5f, 1e-5f}}) {
        const eng::gl::MeshData m = eng::gl::BuildMesh(c.kind);
        SCOPED_TRACE(testing::Message() << "mesh " << static_cast<int>(c.kind));
        EXPECT_TRUE(m.closed);
        EXPECT_NEAR(Volume(m), c.volume, c.tolerance);
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(lo - Vec3(-0.5f)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(hi - Vec3(0.5f)), 0.0f, 1e-5f);
    }
}

// The coarse rounded cube leaves out only grid points on the flat parts of the faces: each
// of its points, with its normal, is one of the fine cube's, and the pictures match.
TEST(Meshes, TheLowRoundedCubeIsTheRoundedCubeWithFewerTriangles) {
    const eng::gl::MeshData fine = eng::gl::BuildMesh(eng::MeshKind::RoundedCube);
    const eng::gl::MeshData low = eng::gl::BuildMesh(eng::MeshKind::LowRoundedCube);
    EXPECT_LE(low.indices.size() * 4, fine.indices.size());
    for (const auto& v : low.vertices) {
        const bool found = std::any_of(fine.vertices.begin(), fine.vertices.end(), [&](const auto& f) {
            return glm::length(f.position - v.position) < 1e-6f && glm::length(f.normal - v.normal) < 1e-6f;
        });
        EXPECT_TRUE(found) << v.position.x << " " << v.position.y << " " << v.position.z;
    }
}

// Takes the direction of each triangle from its winding and compares it with the normals stored at
// its corners. Flat faces need separate vertices where two faces meet, since a shared vertex would
// carry one normal for both and fail for at least one of them.
TEST(Meshes, TheRampHasFlatFacesBottomBackSlopeAndTwoSides) {
    const eng::gl::MeshData m = eng::gl::BuildMesh(eng::MeshKind::Ramp);
    std::vector<Vec3> normals;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        const Vec3 facing = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        for (const auto* v : {&a, &b, &c}) EXPECT_NEAR(glm::dot(v->normal, facing), 1.0f, 1e-5f) << "triangle " << i / 3;
        // Gathers distinct directions, so the two triangles of a rectangular face count once. A
        // dot product above 0.999 means within about 2.6 degrees, far closer than any two of the
        // ramp's faces.
        if (std::none_of(normals.begin(), normals.end(), [&](Vec3 n) { return glm::dot(n, facing) > 0.999f; }))
            normals.push_back(facing);
    }
    const Vec3 want[] = {{0, -1, 0}, {0, 0, 1}, glm::normalize(Vec3(0, 1, -1)), {1, 0, 0}, {-1, 0, 0}};
    EXPECT_EQ(normals.size(), std::size(want));
    for (const Vec3& n : want)
        EXPECT_TRUE(std::any_of(normals.begin(), normals.end(), [&](Vec3 f) { return glm::dot(n, f) > 0.999f; }))
            << n.x << " " << n.y << " " << n.z;
    // The slope runs from the bottom front edge to the top back edge.
    for (const auto& v : m.vertices) {
        // Picks vertices by their stored normal, because the sides and the bottom have corners at
        // the same places with normals of their own. On the slope y equals z: it runs from (-0.5,
        // -0.5) to (0.5, 0.5).
        if (glm::dot(v.normal, want[2]) > 0.999f) {
            EXPECT_FLOAT_EQ(v.position.y, v.position.z);
        }
    }
}

// --- particles ----------------------------------------------------------------------------

struct EffectScene {
    eng::Engine engine;
    // Set by the scene builder during LoadSceneNow and owned by the scene, so it is valid once the
    // constructor returns and as long as engine keeps that scene.
    eng::ParticleEffect* fx = nullptr;

    // The builder captures this to hand out fx, so an EffectScene must stay at the address where
    // it was built. The members have to be declared with engine and fx before the constructor body
    // runs the load, which writes fx.
    explicit EffectScene(eng::ParticleShape shape) {
        engine.RegisterScene("fx", [this, shape](eng::Scene& s) {
            eng::SceneObject* o = s.CreateObject("Effect");
            o->transform.localPosition = Vec3(2, 0, 3);
            fx = o->AddComponent<eng::ParticleEffect>();
            fx->shape = shape;
            fx->count = 40;
            fx->duration = 0.5f;
            fx->lifetime = 0.4f;
        });
        engine.LoadSceneNow("fx");
    }
};

// Follows one effect through its life: all particles at the object's place after loading, spread
// out after one step, switched off once the duration is over, and started afresh when switched on
// again.
TEST(ParticleEffect, BurstSpreadsFromTheObjectAndSwitchesItselfOffWhenDone) {
    EffectScene s(eng::ParticleShape::Burst);
    ASSERT_EQ(s.fx->particles().size(), 40u);
    for (const auto& p : s.fx->particles()) EXPECT_EQ(p.position, Vec3(2, 0, 3));

    s.engine.StepFrame();
    float spread = 0;
    for (const auto& p : s.fx->particles()) spread = std::max(spread, glm::length(p.position - Vec3(2, 0, 3)));
    EXPECT_GT(spread, 0.01f);

    // The limit of 20 steps turns an effect that does not end into a failure instead of an endless
    // loop. At 30 steps a second the duration of 0.5 is reached after 15 steps.
    for (int i = 0; i < 20 && s.fx->gameObject().activeSelf(); ++i) s.engine.StepFrame();
    EXPECT_FALSE(s.fx->gameObject().activeSelf());
    EXPECT_GE(s.fx->elapsed(), 0.5f);
    // The effect may run past its duration by the step in which it ends, a thirtieth of a second;
    // the other half step is slack for rounding, so the bound is 0.55.
    EXPECT_LT(s.fx->elapsed(), 0.5f + 1.5f / 30.0f);

    // Switched on again (by its pool), it plays from the start.
    s.fx->gameObject().SetActive(true);
    // No StepFrame stands between SetActive and these checks, so the restart has to happen inside
    // SetActive itself. Otherwise a reused effect could show its old particles for a frame.
    EXPECT_EQ(s.fx->elapsed(), 0.0f);
    for (const auto& p : s.fx->particles()) EXPECT_EQ(p.age, 0.0f);
}

TEST(ParticleEffect, LineSpreadsAlongTheLocalXAxis) {
    EffectScene s(eng::ParticleShape::Line);
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : s.fx->particles()) {
        EXPECT_EQ(p.position.z, 3.0f);
        lo = std::min(lo, p.position.x - 2);
        hi = std::max(hi, p.position.x - 2);
    }
    // Subtracting the object's x of 2 leaves the offset along the line. Within -3 to 3, a span
    // above 3 is possible only if there are particles on both sides of the object, so this also
    // rules out a line that starts at the object and goes one way.
    EXPECT_GE(lo, -3.0f);
    EXPECT_LE(hi, 3.0f);
    EXPECT_GT(hi - lo, 3.0f);  // 40 draws over 6 units
}

// Two engines with the same default seed must give the same next number although one has already
// spawned 40 particles. If effects drew from the engine's main stream, switching an effect on
// would shift every later random result of the game.
TEST(ParticleEffect, DrawsOnlyFromTheCosmeticRandomStream) {
    EffectScene withFx(eng::ParticleShape::Burst);
    eng::Engine plain;
    EXPECT_EQ(withFx.engine.random().NextU64(), plain.random().NextU64());
}

// --- frames drawn with GL -----------------------------------------------------------------

constexpr int kW = 180, kH = 320;
// Orthographic size is half the height of the view, so 320 pixels show 10 units: 32 pixels to a
// unit. The width of 180 pixels then shows 5.625 units, x from -0.3125 to 5.3125 around the
// camera.
constexpr float kPixelsPerUnit = kH / 10.0f;  // orthographic size 5

// One offscreen GL platform for the whole suite: making contexts is slow on llvmpipe.
class RenderFrame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // No skipping: a machine that cannot draw headless fails every test here, loudly.
        try {
            // release() passes ownership to the static pointer, and TearDownTestSuite deletes it.
            // If something later in this block throws, renderer_ stays null and SetUp reports that
            // for each test.
            platform_ = OffscreenPlatform(kW, kH).release();
            eng::Content looks;  // the puzzle's pictures: "white", "coin", "particle", ...
            RegisterStackriseLooks(looks);
            renderer_ = new eng::Renderer(*platform_, eng::SpriteAtlas(looks.pictures()));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot draw headless: " << e.what();
        }
    }
    static void TearDownTestSuite() {
        // The renderer was built on the platform and goes first, while the platform and its GL
        // context still exist. Deleting a null pointer does nothing, so this also works after a
        // failed setup.
        delete renderer_;
        delete platform_;
        renderer_ = nullptr;
        platform_ = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to use a null renderer.
        ASSERT_NE(renderer_, nullptr) << "no offscreen GL context";
        engine_.input().screenWidth = kW;
        engine_.input().screenHeight = kH;
    }

    // A camera looking straight down at (2.5, 0, 4) with +z up the screen, plus what build adds.
    void Build(const std::function<void(eng::Scene&)>& build) {
        // build is captured by value because the engine keeps the registered builder after this
        // call ends. What build itself captures by reference belongs to the test, which is fine
        // since the builder runs inside LoadSceneNow below; pointers it sets can be used as soon
        // as Build returns.
        engine_.RegisterScene("frame", [build](eng::Scene& s) {
            eng::SceneObject* cam = s.CreateObject("Main Camera");
            cam->transform.localPosition = Vec3(2.5f, 10, 4);
            cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
            auto* c = cam->AddComponent<eng::Camera>();
            c->orthographic = true;
            c->orthographicSize = 5;
            c->backgroundColor = Color::Rgb255(20, 30, 40);
            build(s);
        });
        engine_.LoadSceneNow("frame");
    }

    // With another renderer than the suite's, on the same surface: it draws the whole frame.
    void Draw(eng::Renderer* other = nullptr) {
        eng::Renderer& renderer = other ? *other : *renderer_;
        // The suite's own renderer is left alone when no argument is given, so consecutive calls
        // may redraw only the changed part. A test that wants a whole redraw from it passes it
        // explicitly.
        if (other) other->Invalidate();
        engine_.StepFrame();
        renderer.Render(*engine_.activeScene());
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.ReadPixels(pixels_, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }

    // x from the left, y from the top.
    Color PixelAt(int x, int y) const {
        // Four bytes to a pixel, rows from the top: (2, 2) starts at byte (2 * 180 + 2) * 4 =
        // 1448. Nothing checks the range, so x must be below kW and y below kH, and Draw must have
        // filled pixels_ first.
        const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
        return Color::Rgb255(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3] / 255.0f);
    }
    // The pixel where a point of the floor (y = 0) shows.
    Color WorldPixel(float x, float z) const {
        // The camera's centre, (2.5, 4), falls on pixel (90, 160). The point (1, 2) gives 90 - 48
        // = 42 across and 160 + 64 = 224 down; z is subtracted because it grows up the screen
        // while rows grow downwards. These constants must follow the camera placed in Build.
        const int px = static_cast<int>(kW / 2 + (x - 2.5f) * kPixelsPerUnit);
        const int py = static_cast<int>(kH / 2 - (z - 4) * kPixelsPerUnit);
        return PixelAt(px, py);
    }

    static plat::Platform* platform_;
    static eng::Renderer* renderer_;
    // The test framework makes a new fixture for each test, so the engine and the pixels start
    // fresh, while the renderer above carries its kept picture from one test into the next.
    eng::Engine engine_;
    std::vector<std::uint8_t> pixels_;
};

plat::Platform* RenderFrame::platform_ = nullptr;
eng::Renderer* RenderFrame::renderer_ = nullptr;

void ExpectColor(const Color& got, const Color& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

// Leaves the sprite's size at its default, which the tests below treat as one unit square. The
// scene owns the object; callers use the result to reach its components.
eng::SceneObject* FlatSprite(eng::Scene& s, const char* name, Vec3 at, Color color, int order = 0) {
    eng::SceneObject* o = s.CreateObject(name);
    o->transform.localPosition = at;
    o->transform.localRotation = eng::EulerDegrees(90, 0, 0);  // face up, towards the camera
    auto* sr = o->AddComponent<eng::SpriteRenderer>();
    sr->color = color;
    sr->sortingOrder = order;
    return o;
}

TEST_F(RenderFrame, LitCubeOnTheBackgroundSeenFromAbove) {
    const Color red = Color::Rgb255(200, 60, 40);
    Build([&](eng::Scene& s) {
        eng::SceneObject* cube = s.CreateObject("(2, 4)");
        cube->transform.localPosition = Vec3(2.5f, 0, 4);
        cube->AddComponent<eng::MeshRenderer>()->color = red;
    });
    Draw();
    // The top face turned to the light keeps nearly its full colour.
    const Color centre = PixelAt(kW / 2, kH / 2);
    EXPECT_GT(centre.r, red.r * 0.9f);
    EXPECT_LE(centre.r, red.r + 0.01f);
    // Light scales the three channels together, so comparing ratios checks the cube's hue without
    // depending on the exact brightness.
    EXPECT_NEAR(centre.g / centre.r, red.g / red.r, 0.03f);
    EXPECT_NEAR(centre.b / centre.r, red.b / red.r, 0.03f);
    ExpectColor(PixelAt(2, 2), Color::Rgb255(20, 30, 40), 0.002f, "background corner");
    ExpectColor(WorldPixel(2.5f, 5.0f), Color::Rgb255(20, 30, 40), 0.002f, "a unit above the cube");
    EXPECT_EQ(PixelAt(kW / 2, kH / 2).a, 1.0f);
}

// A long road seen from above and behind, as a course's camera sees it, with a cube on it
// and a ball sunk under its surface.
struct RoadView {
    eng::SceneObject* camera = nullptr;
    eng::MeshRenderer* road = nullptr;
    eng::MeshRenderer* ground = nullptr;
};

RoadView BuildRoadView(eng::Scene& s, bool backdrop) {
    RoadView v;
    eng::Camera* old = eng::Camera::Main(s);
    v.camera = &old->gameObject();
    v.camera->transform.localPosition = Vec3(0, 13, -8);
    v.camera->transform.localRotation = eng::EulerDegrees(40, 0, 0);
    old->orthographic = false;
    old->nearClip = 0.5f;
    old->farClip = 140;
    const auto box = [&s](const char* name, Vec3 at, Vec3 size, Color color) {
        eng::SceneObject* o = s.CreateObject(name);
        o->transform.localPosition = at;
        o->transform.localScale = size;
        auto* m = o->AddComponent<eng::MeshRenderer>();
        m->color = color;
        return m;
    };
    v.road = box("Road", Vec3(0, -0.5f, 190), Vec3(9, 1, 420), Color::Rgb255(226, 232, 240));
    v.ground = box("Ground", Vec3(0, -9, 190), Vec3(200, 1, 620), Color::Rgb255(86, 150, 206));
    v.ground->lit = false;
    v.road->backdrop = v.ground->backdrop = backdrop;
    box("Target", Vec3(1, 0.5f, 10), Vec3(1), Color::Rgb255(255, 140, 0));
    box("Sunk", Vec3(-1, -0.8f, 10), Vec3(0.5f), Color::Rgb255(255, 0, 255))->mesh = eng::MeshKind::Sphere;
    return v;
}

// Drawn as flat fills, the road and the ground give the picture their meshes give: the same
// colours, edges and depths (the cube on the road shows, the ball under it does not).
TEST_F(RenderFrame, BackdropsDrawTheirMeshesPicture) {
    std::vector<std::uint8_t> asMeshes;
    for (bool backdrop : {false, true}) {
        Build([&](eng::Scene& s) { BuildRoadView(s, backdrop); });
        Draw();
        if (!backdrop) {
            asMeshes = pixels_;
            continue;
        }
        ASSERT_EQ(pixels_.size(), asMeshes.size());
        std::size_t off = 0;
        for (std::size_t i = 0; i < pixels_.size(); ++i) off += std::abs(int(pixels_[i]) - int(asMeshes[i])) > 2;
        EXPECT_LT(off, 3u * kW) << "beyond the odd pixel on an edge";
        for (std::size_t i = 0; i < pixels_.size(); i += 4)
            ASSERT_FALSE(pixels_[i] == 255 && pixels_[i + 1] == 0 && pixels_[i + 2] == 255) << "the sunk ball shows";
    }
}

// The fills depend on where the road lies relative to the camera, not on where the camera
// is: sliding along the road changes nothing on screen, so nothing is drawn again, while a
// camera that turns redraws the frame.
TEST_F(RenderFrame, ACameraSlidingAlongABackdropLeavesItsFillsAsTheyWere) {
    RoadView v;
    Build([&](eng::Scene& s) {
        v = BuildRoadView(s, true);
        for (const auto& o : s.objects())
            if (o->name == "Target" || o->name == "Sunk") o->SetActive(false);
    });
    Draw();
    Draw();
    for (float z : {-7.9f, 3.1f, 57.25f}) {
        v.camera->transform.localPosition = Vec3(0, 13, z);
        Draw();
        EXPECT_FALSE(renderer_->lastFrameDrawn()) << "camera at z " << z;
    }
    v.camera->transform.localRotation = eng::EulerDegrees(41, 0, 0);
    Draw();
    EXPECT_TRUE(renderer_->lastFrameDrawn());
}

// What lies wholly outside the view is not drawn at all: only the cube in view is a draw call.
TEST_F(RenderFrame, MeshesOutsideTheViewAreNotDrawn) {
    int alone = 0;
    for (bool others : {false, true}) {
        Build([&](eng::Scene& s) {
            const auto cube = [&s](const char* name, Vec3 at) {
                eng::SceneObject* o = s.CreateObject(name);
                o->transform.localPosition = at;
                o->AddComponent<eng::MeshRenderer>()->color = Color::Rgb255(200, 60, 40);
            };
            cube("in view", Vec3(2.5f, 0, 4));
            if (!others) return;
            cube("behind the camera", Vec3(2.5f, 12, 4));
            cube("off to the side", Vec3(12, 0, 4));
            cube("just reaching in", Vec3(2.5f + 2.8125f + 0.45f, 0, 4));  // half a unit wide, over the edge
        });
        renderer_->Invalidate();  // whole frames, not what changed
        Draw();
        if (!others) alone = renderer_->lastDrawCalls();
    }
    EXPECT_EQ(renderer_->lastDrawCalls(), alone + 1) << "only the one reaching into the view is drawn as well";
}

// Rolled 30 degrees about z, the ramp shows its +x side beside the slope from above: nearer
// its back, where the slope is high, the side shows further in.
TEST_F(RenderFrame, ARampShowsItsSlopeLitAboveItsSide) {
    const Color grey = Color::Rgb255(200, 200, 200);
    Build([&](eng::Scene& s) {
        eng::SceneObject* ramp = s.CreateObject("Ramp");
        ramp->transform.localPosition = Vec3(2.5f, 0, 4);
        ramp->transform.localScale = Vec3(2);
        ramp->transform.localRotation = eng::EulerDegrees(0, 0, 30);
        auto* mesh = ramp->AddComponent<eng::MeshRenderer>();
        mesh->mesh = eng::MeshKind::Ramp;
        mesh->color = grey;
    });
    Draw();
    // With scale 2 and a 30 degree roll, the edge between slope and side shows at x = 0.866 - 0.5
    // * z from the ramp's middle. In front, at z -0.7, that is 1.216, so x 0.7 is still on the
    // slope; at the back, at z 0.7, it is 0.516, so x 0.7 is already on the side.
    const Color slope = WorldPixel(2.5f + 0.7f, 4 - 0.7f), side = WorldPixel(2.5f + 0.7f, 4 + 0.7f);
    EXPECT_GT(slope.r, grey.r * 0.85f) << "the slope faces the light";
    EXPECT_GT(side.r, grey.r * 0.55f) << "the side is drawn";
    EXPECT_LT(side.r, slope.r - 0.1f) << "the side is turned from the light";
    ExpectColor(WorldPixel(2.5f, 4 + 1.5f), Color::Rgb255(20, 30, 40), 0.002f, "behind the ramp");
}

TEST_F(RenderFrame, AnEmittersParticlesAreDrawnWhereTheyLive) {
    eng::ParticleEmitter* em = nullptr;
    Build([&](eng::Scene& s) {
        eng::SceneObject* o = s.CreateObject("Trail");
        o->transform.localPosition = Vec3(1, 0, 2);
        em = o->AddComponent<eng::ParticleEmitter>();
        // Without speed the particle stays over its emitter, and at size 1 it reaches half a unit
        // each way, well short of the probe at (1, 3). Equal start and end colours keep its age
        // from changing what is read.
        em->startSpeed = 0;
        em->startSize = 1;
        em->startColor = em->endColor = Color(1, 0.9f, 0.2f);
    });
    Draw();
    const Color yellow(1, 0.9f, 0.2f), bg = Color::Rgb255(20, 30, 40);
    ExpectColor(WorldPixel(1, 2), yellow, 0.02f, "the particle");
    ExpectColor(WorldPixel(1, 3), bg, 0.002f, "beside it");
    em->gameObject().SetActive(false);
    Draw();
    ExpectColor(WorldPixel(1, 2), bg, 0.002f, "switched off with its object");
}

TEST_F(RenderFrame, NearerSpritesDrawOverFartherOnesAndBlend) {
    Build([&](eng::Scene& s) {
        // Created near-first, so only the sort can put the far one underneath.
        FlatSprite(s, "near", Vec3(1, 0, 3.6f), Color(0, 0, 1));
        // All sprites lie at y = 0, so depth along the camera's view cannot separate them and z
        // decides. The near one covers z 3.1 to 4.1 and the far one 3.5 to 4.5: 3.8 is in both,
        // 4.3 only in the far one.
        FlatSprite(s, "far", Vec3(1, 0, 4.0f), Color(0, 1, 0));
        // Equal distance: the higher sorting order is drawn later.
        FlatSprite(s, "top", Vec3(4, 0, 4), Color(1, 1, 0), 2);
        // Created after the other, so creation order alone would put red on top; the yellow result
        // shows that sorting order goes first.
        FlatSprite(s, "under", Vec3(4, 0, 4), Color(1, 0, 0), 1);
        // Half transparent white over the background.
        FlatSprite(s, "glass", Vec3(2.5f, 0, 1.5f), Color(1, 1, 1, 0.5f));
    });
    Draw();
    ExpectColor(WorldPixel(1, 3.8f), Color(0, 0, 1), 0.01f, "overlap of near and far");
    ExpectColor(WorldPixel(1, 4.3f), Color(0, 1, 0), 0.01f, "far alone");
    ExpectColor(WorldPixel(4, 4), Color(1, 1, 0), 0.01f, "higher sorting order");
    const Color bg = Color::Rgb255(20, 30, 40);
    ExpectColor(WorldPixel(2.5f, 1.5f), Color((1 + bg.r) / 2, (1 + bg.g) / 2, (1 + bg.b) / 2), 0.01f,
                "blended");
}

// Only the drawing order changes: both sprites look and stand as before, so only their
// swap tells the renderer that the overlap must be drawn again, and only there.
TEST_F(RenderFrame, TwoSpritesThatSwapOrderAreRedrawnWhereTheyOverlap) {
    eng::SpriteRenderer* red = nullptr;
    Build([&](eng::Scene& s) {
        // Red covers x 1.5 to 2.5 and blue 2.1 to 3.1, so 2.3 lies in the overlap and 2.9 in blue
        // alone.
        red = FlatSprite(s, "red", Vec3(2, 0, 4), Color(1, 0, 0), 0)->GetComponent<eng::SpriteRenderer>();
        FlatSprite(s, "blue", Vec3(2.6f, 0, 4), Color(0, 0, 1), 1);
        FlatSprite(s, "aside", Vec3(4.5f, 0, 1), Color(0, 1, 0), 0);
    });
    Draw();
    Draw();  // the target now keeps this picture
    ExpectColor(WorldPixel(2.3f, 4), Color(0, 0, 1), 0.01f, "blue in front");
    red->sortingOrder = 2;
    Draw();
    ExpectColor(WorldPixel(2.3f, 4), Color(1, 0, 0), 0.01f, "red in front after the swap");
    ExpectColor(WorldPixel(2.9f, 4), Color(0, 0, 1), 0.01f, "blue where red is not");
    ExpectColor(WorldPixel(4.5f, 1), Color(0, 1, 0), 0.01f, "the sprite aside");
    EXPECT_TRUE(renderer_->lastFrameDrawn());
    // A quarter of the surface is 14400 pixels, while the two sprites together cover about 51 by
    // 32, some 1600. The bound leaves room for rounding the damage outwards but fails on a whole
    // redraw.
    EXPECT_LT(renderer_->lastFilledPixels(), kW * kH / 4) << "only around the two is drawn";
}

TEST_F(RenderFrame, UiImagesFillsFadesAndTextDrawOverTheWorld) {
    const Color gold = Color::Rgb255(255, 205, 64);
    eng::Text* label = nullptr;
    Build([&](eng::Scene& s) {
        eng::SceneObject* canvas = s.CreateObject("Canvas");
        auto* cv = canvas->AddComponent<eng::Canvas>();
        // The reference size equals the surface, so a canvas unit is a pixel and font sizes can be
        // read as pixels.
        cv->referenceResolution = Vec2(kW, kH);
        auto child = [&](const char* name, Vec2 min, Vec2 max, eng::SceneObject* parent) {
            eng::SceneObject* o = s.CreateObject(name, parent);
            auto* rt = o->AddComponent<eng::RectTransform>();
            rt->anchorMin = min;
            rt->anchorMax = max;
            // With no size added, the rectangle is exactly the span between its anchors. Anchors
            // count y from the bottom and PixelAt from the top, so the bar at 0 to 0.25 is found
            // at row kH - 10.
            rt->sizeDelta = Vec2(0, 0);
            return o;
        };
        // The bottom quarter: a bar filled halfway from the left.
        auto* bar = child("Bar", {0, 0}, {1, 0.25f}, canvas)->AddComponent<eng::Image>();
        bar->color = gold;
        bar->fillMethod = eng::FillMethod::Horizontal;
        bar->fillAmount = 0.5f;
        // The top quarter: a picture inside a panel faded to nothing.
        eng::SceneObject* panel = child("Panel", {0, 0.75f}, {1, 1}, canvas);
        // The alpha is set on the panel and not on the picture, so the red child stays hidden only
        // if the fade is passed down to children.
        panel->AddComponent<eng::FadePanel>()->alpha = 0;
        child("Hidden", {0, 0}, {1, 1}, panel)->AddComponent<eng::Image>()->color = Color(1, 0, 0);
        // The middle: white text.
        label = child("Label", {0, 0.25f}, {1, 0.75f}, canvas)->AddComponent<eng::Text>();
        label->text = "Best 88";
        label->fontSize = 40;
        label->color = Color(1, 1, 1);
    });
    Draw();
    const Color bg = Color::Rgb255(20, 30, 40);
    ExpectColor(PixelAt(kW / 4, kH - 10), gold, 0.01f, "filled part of the bar");
    ExpectColor(PixelAt(kW * 3 / 4, kH - 10), bg, 0.01f, "unfilled part of the bar");
    ExpectColor(PixelAt(kW / 2, 10), bg, 0.01f, "faded panel");

    auto whiteIn = [&](int y0, int y1) {
        int n = 0;
        // Rows run from y0 up to but not including y1. Requiring both red and blue to be high
        // leaves out the gold bar, whose blue is about 0.25, and the dark background.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kW; ++x) n += PixelAt(x, y).r > 0.9f && PixelAt(x, y).b > 0.9f;
        return n;
    };
    const int inText = whiteIn(kH / 4, kH * 3 / 4);
    EXPECT_GT(inText, 200);  // seven glyphs at 40 px
    // Vertically centred: the glyphs stay within the middle band's centre.
    EXPECT_EQ(whiteIn(kH / 4, kH / 2 - 30) + whiteIn(kH / 2 + 30, kH * 3 / 4), 0);

    label->color.a = 0;
    Draw();
    EXPECT_EQ(whiteIn(kH / 4, kH * 3 / 4), 0);
}

// A menu over the whole screen hides the world, which is then not drawn at all, and a menu
// of one colour is drawn by the clear alone, with what stands on it drawn as ever; a menu
// that lets anything through (faded, or a picture with transparent parts) keeps the world.
TEST_F(RenderFrame, AnOpaqueFullScreenMenuHidesTheWorldAndOnlyThen) {
    struct Case {
        const char* what;
        const char* sprite;
        float alpha;
        bool hides;
    };
    const Color red = Color::Rgb255(220, 40, 40), menu = Color::Rgb255(40, 120, 210);
    for (const Case& c : {Case{"plain colour", "", 1, true}, Case{"opaque white picture", "white", 1, true},
                          Case{"faded", "", 0.5f, false}, Case{"picture with clear corners", "coin", 1, false}}) {
        SCOPED_TRACE(c.what);
        eng::Image* panel = nullptr;
        eng::Text* caption = nullptr;
        Build([&](eng::Scene& s) {
            // At size 3 the sprite covers x 1 to 4 and z 2.5 to 5.5, so the probe at (2.5, 4) is
            // on it and the one at (0.5, 1) is beside it.
            FlatSprite(s, "Cube", Vec3(2.5f, 0, 4), red)->GetComponent<eng::SpriteRenderer>()->size = Vec2(3);
            eng::SceneObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<eng::Canvas>()->referenceResolution = Vec2(kW, kH);
            auto stretch = [&](const char* name, eng::SceneObject* parent) {
                eng::SceneObject* o = s.CreateObject(name, parent);
                auto* rt = o->AddComponent<eng::RectTransform>();
                rt->anchorMin = Vec2(0);
                rt->anchorMax = Vec2(1);
                rt->sizeDelta = Vec2(0);
                return o;
            };
            eng::SceneObject* o = stretch("Menu", canvas);
            panel = o->AddComponent<eng::Image>();
            panel->sprite = c.sprite;
            panel->color = Color(menu.r, menu.g, menu.b, c.alpha);
            caption = stretch("Caption", o)->AddComponent<eng::Text>();
            caption->text = "PLAY";
            caption->fontSize = 60;
            caption->color = Color(1, 1, 1);
        });
        Draw();
        // Read before the next Draw, which replaces the count.
        const int withMenu = renderer_->lastDrawCalls();
        const Color centre = WorldPixel(2.5f, 4), aside = WorldPixel(0.5f, 1);
        int white = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) white += PixelAt(x, y).r > 0.9f && PixelAt(x, y).b > 0.9f;
        EXPECT_GT(white, 100) << "the caption on the menu is drawn";
        // Switching the panel off takes its child, the caption, with it, so the second frame
        // counts the draw calls of the world alone.
        panel->gameObject().SetActive(false);
        Draw();
        const int worldOnly = renderer_->lastDrawCalls();
        if (c.hides) {
            ExpectColor(aside, menu, 0.01f, "the menu shows where the cube is not");
            ExpectColor(centre, menu, 0.01f, "the menu covers the cube");
            EXPECT_EQ(withMenu, 1) << "only the caption is drawn: the clear gives the menu";
        } else {
            // The world, then the menu and its caption: the caption goes with its menu.
            EXPECT_EQ(withMenu, worldOnly + 2) << "the world is drawn under the menu";
        }
    }
}

TEST_F(RenderFrame, AMissingSpriteIsLoggedOnceAndDrawnMagenta) {
    std::vector<std::string> errors;
    auto previous = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    Build([&](eng::Scene& s) {
        eng::SceneObject* o = FlatSprite(s, "ghost", Vec3(2.5f, 0, 4), Color(0, 1, 0));
        o->GetComponent<eng::SpriteRenderer>()->sprite = "no_such_picture";
    });
    Draw();
    Draw();
    // Put back before the ASSERT below, which would leave the test at once: the sink refers to the
    // local errors list and must not outlive it.
    eng::Log::SetSink(previous);
    // The sprite's own colour is green, so magenta also shows that the placeholder is not tinted;
    // multiplied by green it would come out black.
    ExpectColor(PixelAt(kW / 2, kH / 2), Color(1, 0, 1), 0.01f, "placeholder");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no_such_picture"), std::string::npos);
}

TEST_F(RenderFrame, WithNothingRegisteredASpriteIsTheMagentaPlaceholderLoggedOnce) {
    // The puzzle's pictures were registered in a separate Content for the suite's renderer, so
    // this engine has none, and a renderer baked from it has nothing to find.
    ASSERT_TRUE(engine_.content().pictures().empty());
    eng::Renderer bare(*platform_, eng::BakeAtlasInBackground(engine_.content()));
    std::vector<std::string> errors;
    auto previous = eng::Log::SetSink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    Build([&](eng::Scene& s) {
        FlatSprite(s, "Cube", Vec3(2.5f, 0, 4), Color(1, 1, 1))->GetComponent<eng::SpriteRenderer>()->sprite = "cube";
    });
    Draw(&bare);
    // Passing a renderer makes Draw invalidate it, so the second frame really looks the missing
    // sprite up again, and one error still has to be the total.
    Draw(&bare);
    eng::Log::SetSink(previous);
    ExpectColor(PixelAt(kW / 2, kH / 2), Color(1, 0, 1), 0.01f, "placeholder");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"cube\""), std::string::npos) << errors[0];
}

// The old shared atlas gave its pixels to the first renderer only: a later one drew blank.
TEST_F(RenderFrame, TwoRenderersInOneProcessBothDrawTheirPictures) {
    renderer_->ReleaseLettersAfterUpload();  // as the game's own renderer does
    Build([&](eng::Scene& s) {
        auto* coin = FlatSprite(s, "Coin", Vec3(2.5f, 0, 4), Color(1, 1, 1))->GetComponent<eng::SpriteRenderer>();
        coin->sprite = "coin";
        coin->size = Vec2(3);
    });
    Draw();
    const std::vector<std::uint8_t> byFirst = pixels_;
    // The coin: gold with a dark gold star in the middle, its corners clear.
    const Color centre = PixelAt(kW / 2, kH / 2);
    EXPECT_GT(centre.r, centre.g + 0.1f);
    EXPECT_GT(centre.g, centre.b + 0.1f);
    // The coin's radius is 1.5 units. A point 1.4 off in both directions is about 1.98 from the
    // middle: outside the round coin but inside its square picture, where a missing alpha would
    // show.
    ExpectColor(WorldPixel(2.5f - 1.4f, 4 + 1.4f), Color::Rgb255(20, 30, 40), 0.01f, "the coin's clear corner");

    eng::Engine game;
    RegisterStackriseLooks(game.content());
    // The second engine supplies pictures only; the scene drawn below is still the one in engine_.
    // Both renderers therefore see the same sprite, and equal bytes mean that their atlases hold
    // the same coin.
    eng::Renderer second(*platform_, eng::BakeAtlasInBackground(game.content()));
    Draw(&second);
    EXPECT_TRUE(pixels_ == byFirst) << "the second renderer draws the same coin";
    // Given explicitly so that it is invalidated: the second renderer has drawn on the shared
    // surface, and an unchanged scene would otherwise give the first no reason to draw.
    Draw(renderer_);
    EXPECT_TRUE(pixels_ == byFirst) << "and so does the first, still";
}

TEST_F(RenderFrame, AFrameWritesAsPng) {
    Build([](eng::Scene&) {});
    Draw();
    // The process id keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    std::string error;
    ASSERT_TRUE(eng::WritePng(path, pixels_, kW, kH, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // A PNG file starts with one byte outside ASCII, followed by the letters PNG, so the
    // comparison skips the first byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    EXPECT_FALSE(eng::WritePng((dir / "missing" / "x.png").string(), pixels_, kW, kH, &error));
    EXPECT_NE(error.find("missing/x.png"), std::string::npos) << error;
    // A width of 181 would need 181 * 320 * 4 = 231680 bytes, but the frame has 230400. The call
    // must refuse this mismatch and not read past the end.
    EXPECT_FALSE(eng::WritePng(path, pixels_, kW + 1, kH, &error));
    std::filesystem::remove_all(dir);
}

}  // namespace
