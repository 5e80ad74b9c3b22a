// Touches reaching scene objects: the camera's projection both ways, ray casts into the
// collision world (nearest hit, inactive objects, layers, scale), press / enter / release
// routing the way a trace over board cubes needs it, and trigger overlaps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace {

using eng::Quat;
using eng::Scene;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using Journal = std::vector<std::string>;
using Type = plat::InputEvent::Type;

// Width and height in pixels, handed to the projection calls. ProjectionMatrix() takes no size, so
// the matrix comparison below also needs the engine's own screen to have this 9:16 shape.
constexpr Vec2 kScreen{540, 960};

// Notes the touch and contact calls its object receives.
class Touched : public eng::Component {
public:
    // The journal is borrowed, not owned, so it has to outlive the scene. Tests therefore declare
    // it ahead of their Harness.
    explicit Touched(Journal* j) : j_(j) {}
    void OnPointerDown() override { Note("down"); }
    void OnPointerEnter() override { Note("enter"); }
    void OnPointerUp() override { Note("up"); }
    void OnTriggerEnter(SceneObject& other) override {
        // The entry is written before the callback runs, so the contact is on record even when the
        // callback switches the other object off.
        Note("trigger-enter " + other.name);
        if (onTrigger) onTrigger(other);
    }
    void OnTriggerExit(SceneObject& other) override { Note("trigger-exit " + other.name); }
    void OnCollisionEnter(SceneObject& other) override { Note("collision " + other.name); }
    // Optional reaction to a trigger contact. Left empty it is skipped, and the contact is only
    // noted.
    std::function<void(SceneObject&)> onTrigger;

private:
    // Entries read "<object name> <what>", for example "(0, 0) down", with the name taken at the
    // time of the call. Expected journals must match this text exactly.
    void Note(const std::string& what) { j_->push_back(gameObject().name + " " + what); }
    Journal* j_;
};

// Sets the values for both projections, so a caller picks one with the ortho flag alone: the size
// of 5 serves the orthographic camera, the 60 degrees the perspective one.
SceneObject* AddCamera(Scene& s, Vec3 at, Quat rot, bool ortho) {
    SceneObject* cam = s.CreateObject("Main Camera");
    cam->transform.localPosition = at;
    cam->transform.localRotation = rot;
    auto* c = cam->AddComponent<eng::Camera>();
    c->orthographic = ortho;
    c->orthographicSize = 5;
    c->fieldOfView = 60;
    return cam;
}

// The board's set-up: a camera above the x-z plane looking straight down, +z up the screen.
SceneObject* BoardCamera(Scene& s) { return AddCamera(s, {2.5f, 10, 4}, eng::EulerDegrees(90, 0, 0), true); }

// The position is local to the parent when one is given. Without a journal the box gets a collider
// but no Touched, so it can be hit by rays and leaves no entries.
SceneObject* Box(Scene& s, const std::string& name, Vec3 at, Journal* j = nullptr, SceneObject* parent = nullptr) {
    SceneObject* o = s.CreateObject(name, parent);
    o->transform.localPosition = at;
    o->AddComponent<eng::BoxCollider>();
    if (j) o->AddComponent<Touched>(j);
    return o;
}

// Runs one scene named "Test" in a real engine. The constructor loads it and steps one frame, so
// contacts that exist from the start are already in the journal when the test body begins.
class Harness {
public:
    explicit Harness(std::function<void(Scene&)> build) {
        // The build function is captured by copy, because the registered callback must not depend
        // on the constructor's parameter. The three systems are requested before build adds any
        // object.
        engine.RegisterScene("Test", [build](Scene& s) {
            s.System<eng::UiSystem>();
            s.System<eng::PhysicsWorld>();
            s.System<eng::PointerDispatch>();
            build(s);
        });
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
        engine.StepFrame();
    }
    Scene& scene() { return *engine.activeScene(); }
    // Finds switched-off objects too, which the tests rely on to inspect or turn off things by
    // name. The name must exist in the scene, since the result is dereferenced directly.
    SceneObject& Obj(const std::string& name) { return *scene().FindAny(name); }
    eng::PhysicsWorld& world() { return scene().System<eng::PhysicsWorld>(); }
    eng::PointerDispatch& pointer() { return scene().System<eng::PointerDispatch>(); }

    // Only queues the event; it is delivered by a later StepFrame, so several calls before one
    // step arrive in the same frame. The pointer number stays at its default, which stands for the
    // first finger.
    void Queue(Type type, Vec2 at) {
        plat::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        engine.QueueEvent(e);
    }
    // Gives the pixel at which a touch lands on the named object. If there is none the test is
    // marked as failed and (-1, -1) is returned, so the remaining steps still run.
    Vec2 On(const std::string& name) {
        auto p = eng::PointerDispatch::ScreenPointOf(Obj(name));
        EXPECT_TRUE(p.has_value()) << name << " is not on screen";
        return p.value_or(Vec2(-1));
    }
    // Reduces a hit to its object's name, with nullopt for a miss, so that hits and misses compare
    // against one expected value. The default mask has every layer bit set.
    std::optional<std::string> HitName(Vec3 from, Vec3 dir, float maxDistance = 100, std::uint32_t mask = ~0u) {
        auto hit = world().Raycast(eng::Ray{from, dir}, maxDistance, mask);
        if (!hit) return std::nullopt;
        return hit->object->name;
    }

    eng::Engine engine;
};

// ---- camera ------------------------------------------------------------------------------

TEST(Camera, TheBoardCameraLooksDownWithPlusZUpAndPlusXRight) {
    Harness h([](Scene& s) { BoardCamera(s); });
    auto* cam = eng::Camera::Main(h.scene());
    ASSERT_NE(cam, nullptr);
    // The ray through the middle of the screen runs along the camera's viewing axis, so it must
    // point straight down.
    const eng::Ray centre = cam->ScreenPointToRay(kScreen * 0.5f, kScreen);
    EXPECT_NEAR(glm::length(centre.direction - Vec3(0, -1, 0)), 0, 1e-5f);

    // Ten units over 960 pixels make 96 pixels per unit. One unit right of the centre is x = 270 +
    // 96, one unit down in z is y = 480 - 96 = 384, and the left edge lies 270 / 96 = 2.8125 units
    // from the centre. Pixel y grows up the screen.
    struct Case {
        Vec3 world;
        Vec2 pixel;
    };
    // Orthographic size 5 is half the height: ten units tall, 5.625 wide at 540 x 960.
    const std::vector<Case> cases = {
        {{2.5f, 0, 4}, {270, 480}},
        {{2.5f, 0, 9}, {270, 960}},
        {{2.5f - 2.8125f, 0, 4}, {0, 480}},
        {{3.5f, 0, 4}, {270 + 96, 480}},
        {{2.5f, 0, 3}, {270, 384}},
    };
    for (const auto& c : cases) {
        const Vec3 p = cam->WorldToScreenPoint(c.world, kScreen);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3f);
        // The third component is the distance in front of the camera: it hangs at y = 10 and each
        // point lies at y = 0.
        EXPECT_NEAR(p.z, 10, 1e-4f);
    }
}

TEST(Camera, ScreenPointToRayAndWorldToScreenPointAgreeForBothProjections) {
    struct Case {
        bool ortho;
        Vec3 at;
        Quat rot;
    };
    const std::vector<Case> cases = {
        {true, {2.5f, 10, 4}, eng::EulerDegrees(90, 0, 0)},
        {false, {2.5f, 10, 4}, eng::EulerDegrees(90, 0, 0)},
        {false, {0, 13, -8}, eng::EulerDegrees(35, 0, 0)},
        {true, {1, 2, 3}, eng::EulerDegrees(20, -40, 10)},
        {false, {-3, 4, 5}, eng::EulerDegrees(-15, 160, 30)},
    };
    // Two opposite corners, the centre, and two uneven positions, one of them with fractions of a
    // pixel, so that neither symmetry nor rounding can hide an error.
    const std::vector<Vec2> pixels = {{0, 0}, {270, 480}, {540, 960}, {100, 800}, {431.5f, 12.25f}};
    for (const auto& c : cases) {
        Harness h([&](Scene& s) { AddCamera(s, c.at, c.rot, c.ortho); });
        const auto* cam = eng::Camera::Main(h.scene());
        const eng::Mat4 clipFromWorld = cam->ProjectionMatrix() * cam->ViewMatrix();
        for (Vec2 px : pixels) {
            const eng::Ray ray = cam->ScreenPointToRay(px, kScreen);
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
            // A point anywhere along the ray must project back to the pixel the ray came from.
            // Several distances are tried because an error in perspective scaling may not show at
            // just one.
            for (float along : {1.0f, 7.5f, 40.0f}) {
                const Vec3 world = ray.origin + ray.direction * along;
                const Vec3 back = cam->WorldToScreenPoint(world, kScreen);
                EXPECT_NEAR(back.x, px.x, 2e-3f) << "ortho " << c.ortho;
                EXPECT_NEAR(back.y, px.y, 2e-3f) << "ortho " << c.ortho;
                EXPECT_GT(back.z, 0);
                // The matrices the renderer draws with put it on the same pixel.
                const eng::Vec4 clip = clipFromWorld * eng::Vec4(world, 1);
                // Dividing by w brings the clip position into -1 to 1, and the rest maps that
                // range to pixels: 0 becomes (0 + 1) * 0.5 * 540 = 270. The tolerance is ten times
                // wider than for the direct round trip.
                EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * kScreen.x, px.x, 2e-2f);
                EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * kScreen.y, px.y, 2e-2f);
            }
        }
    }
}

TEST(Camera, MainIsTheActiveCameraOfLowestDepth) {
    Harness h([](Scene& s) {
        AddCamera(s, {0, 0, 0}, Quat(1, 0, 0, 0), true)->name = "back";
        SceneObject* front = AddCamera(s, {0, 0, 0}, Quat(1, 0, 0, 0), true);
        front->name = "front";
        front->GetComponent<eng::Camera>()->depth = -1;
    });
    // Both cameras are created under the same name and renamed in the build, so they can be told
    // apart here. The one with depth -1 wins although it was added second.
    EXPECT_EQ(&eng::Camera::Main(h.scene())->gameObject(), &h.Obj("front"));
    h.Obj("front").SetActive(false);
    EXPECT_EQ(&eng::Camera::Main(h.scene())->gameObject(), &h.Obj("back"));
    h.Obj("back").SetActive(false);
    // With both cameras off there is no main camera, and asking for a screen point gives an empty
    // result instead of a made-up position.
    EXPECT_EQ(eng::Camera::Main(h.scene()), nullptr);
    EXPECT_FALSE(eng::PointerDispatch::ScreenPointOf(h.Obj("back")).has_value());
}

// ---- ray casts ---------------------------------------------------------------------------

TEST(Raycast, FindsTheNearestBoxAndSkipsInactiveDisabledAndMaskedOnes) {
    // Each row changes the scene through the callback, then casts with its mask. An empty expected
    // name means that the ray must hit nothing.
    struct Case {
        const char* what;
        std::function<void(Harness&)> change;
        std::uint32_t mask;
        std::optional<std::string> expected;
    };
    // The ray falls through the centres of three unit boxes at y = 4, 2 and 0. They do not touch,
    // so removing one leaves the next one down as the clear answer.
    const Vec3 from{0, 10, 0}, down{0, -1, 0};
    const std::vector<Case> cases = {
        {"all there", [](Harness&) {}, ~0u, "top"},
        {"top switched off", [](Harness& h) { h.Obj("top").SetActive(false); }, ~0u, "mid"},
        {"top's parent switched off", [](Harness& h) { h.Obj("holder").SetActive(false); }, ~0u, "mid"},
        {"top collider disabled", [](Harness& h) { h.Obj("top").GetComponent<eng::BoxCollider>()->enabled = false; },
         ~0u, "mid"},
        {"top moved aside", [](Harness& h) { h.Obj("top").transform.localPosition.x = 3; }, ~0u, "mid"},
        {"top on a masked layer", [](Harness& h) { h.Obj("top").layer = 5; }, ~(1u << 5), "mid"},
        {"only that layer", [](Harness& h) { h.Obj("mid").layer = 5; }, 1u << 5, "mid"},
        {"every box off", [](Harness& h) { for (auto n : {"top", "mid", "low"}) h.Obj(n).SetActive(false); }, ~0u,
         std::nullopt},
        {"destroyed this frame", [](Harness& h) { h.Obj("top").Destroy(); }, ~0u, "mid"},
    };
    // A fresh scene for each row keeps one row's change from leaking into the next.
    for (const auto& c : cases) {
        Harness h([](Scene& s) {
            Box(s, "low", {0, 0, 0});
            Box(s, "mid", {0, 2, 0});
            Box(s, "top", {0, 4, 0}, nullptr, s.CreateObject("holder"));
        });
        ASSERT_EQ(h.HitName(from, down), "top");  // the world has seen them once already
        // No frame is stepped between the change and the cast, so the world has to notice moves,
        // switches and destruction at the time of the query and not at the next step.
        c.change(h);
        EXPECT_EQ(h.HitName(from, down, 100, c.mask), c.expected) << c.what;
    }
}

TEST(Raycast, ReportsPointAndDistanceWithScaleCentreAndSpheres) {
    Harness h([](Scene& s) {
        Box(s, "plain", {0, 0, 0});
        SceneObject* big = s.CreateObject("big");
        big->transform.localPosition = {5, 0, 0};
        big->transform.localScale = Vec3(2);
        Box(s, "scaled", {0, 0, 0}, nullptr, big);  // world scale 2: two units tall
        SceneObject* offset = Box(s, "offset", {10, 0, 0});
        offset->GetComponent<eng::BoxCollider>()->center = {0, 1, 0};
        SceneObject* ball = s.CreateObject("ball");
        ball->transform.localPosition = {15, 0, 0};
        ball->transform.localScale = {1, 3, 1};
        ball->AddComponent<eng::SphereCollider>()->radius = 0.5f;  // the largest axis scales it
    });
    // topY is the height at which a ray from above must meet the shape. The offset box gives 0 + 1
    // + 0.5 = 1.5, and the ball gives 0.5 * 3 = 1.5.
    struct Case {
        float x;
        const char* name;
        float topY;
    };
    for (const Case& c : {Case{0, "plain", 0.5f}, Case{5, "scaled", 1}, Case{10, "offset", 1.5f}, Case{15, "ball", 1.5f}}) {
        auto hit = h.world().Raycast(eng::Ray{{c.x, 10, 0}, {0, -1, 0}}, 100);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->object->name, c.name);
        EXPECT_NEAR(hit->point.y, c.topY, 2e-3f) << c.name;
        // The ray starts at y = 10 with a unit direction, so the distance is 10 minus the top: 9.5
        // for the plain box, 9 for the scaled one.
        EXPECT_NEAR(hit->distance, 10 - c.topY, 2e-3f) << c.name;
        EXPECT_NEAR(hit->normal.y, 1, 1e-3f) << c.name;
    }
    // Too short to reach, and an endless ray.
    EXPECT_FALSE(h.world().Raycast(eng::Ray{{0, 10, 0}, {0, -1, 0}}, 9.4f));
    // Leaving out the maximum distance must still reach a box ten thousand units away.
    auto far = h.world().Raycast(eng::Ray{{0, 1e4f, 0}, {0, -1, 0}});
    ASSERT_TRUE(far);
    // The tolerance is wider here because floats near 10000 are about 0.001 apart, so the computed
    // point is coarser than in the short casts.
    EXPECT_NEAR(far->point.y, 0.5f, 0.05f);
}

// ---- press, enter, release ---------------------------------------------------------------

class BoardRow : public ::testing::Test {
protected:
    BoardRow()
        : h([this](Scene& s) {
              // The three cubes stand side by side at x = 0, 1 and 2 with z = 0. That puts their
              // centres at pixels (30, 96), (126, 96) and (222, 96), each cube 96 pixels wide.
              BoardCamera(s);
              for (int c = 0; c < 3; ++c) Box(s, "(" + std::to_string(c) + ", 0)", {float(c), 0, 0}, &j);
          }) {}
    // This pixel falls at about x = 5.1, z = 8.8 on the board, well away from the row of cubes.
    Vec2 Off() const { return {520, 940}; }  // over nothing
    // Must stay declared before h: members are built in order, and the Harness constructor already
    // hands out this journal's address and steps a frame. It is also destroyed after the scene
    // that points to it.
    Journal j;
    Harness h;
};

TEST_F(BoardRow, ASlideGetsOneDownTwoEntersAndTheReleaseGoesWhereThePressWent) {
    struct Case {
        const char* releasedOver;
        bool oneFrame;  // every event in one frame, or one event per frame
    };
    // The last row sends the whole slide within one frame, as a fast finger would; the cubes
    // passed on the way must still get their enters.
    for (const Case& c : {Case{"(2, 0)", false}, Case{"(1, 0)", false}, Case{nullptr, false}, Case{"(2, 0)", true}}) {
        j.clear();
        const Vec2 upAt = c.releasedOver ? h.On(c.releasedOver) : Off();
        const std::vector<std::pair<Type, Vec2>> touch = {
            {Type::PointerDown, h.On("(0, 0)")},
            {Type::PointerMove, h.On("(0, 0)") + Vec2(3, 2)},  // still on the first cube
            {Type::PointerMove, h.On("(1, 0)")},
            {Type::PointerMove, h.On("(2, 0)")},
            {Type::PointerMove, upAt},
            {Type::PointerUp, upAt},
        };
        for (auto& [type, at] : touch) {
            h.Queue(type, at);
            if (!c.oneFrame) h.engine.StepFrame();
        }
        // Delivers everything at once in the one-frame case. In the others the queue is already
        // empty and this frame must add nothing.
        h.engine.StepFrame();
        Journal expected = {"(0, 0) down", "(1, 0) enter", "(2, 0) enter"};
        // Going back from the third cube to the second enters the second again. Releasing over the
        // third adds no entry, since the finger is already on it.
        if (c.releasedOver && std::string(c.releasedOver) == "(1, 0)") expected.push_back("(1, 0) enter");
        // The release belongs to the pressed cube, wherever the finger is by then, even over
        // nothing.
        expected.push_back("(0, 0) up");
        EXPECT_EQ(j, expected) << "released over " << (c.releasedOver ? c.releasedOver : "nothing");
    }
}

TEST_F(BoardRow, SwitchedOffCubesGetNoTouchesAndAPressOnNothingReleasesNowhere) {
    h.Obj("(1, 0)").SetActive(false);
    h.Queue(Type::PointerDown, h.On("(0, 0)"));
    // A switched-off cube still has a screen point, so the finger can be led across the gap it
    // leaves.
    h.Queue(Type::PointerMove, h.On("(1, 0)"));
    h.Queue(Type::PointerMove, h.On("(2, 0)"));
    h.engine.StepFrame();
    h.Obj("(0, 0)").SetActive(false);  // the pressed cube goes off before the release
    h.Queue(Type::PointerUp, h.On("(2, 0)"));
    h.engine.StepFrame();
    // The release is dropped along with its pressed cube; it is not passed on to the cube under
    // the finger.
    EXPECT_EQ(j, (Journal{"(0, 0) down", "(2, 0) enter"}));

    j.clear();
    h.Queue(Type::PointerDown, Off());
    h.Queue(Type::PointerMove, h.On("(2, 0)"));
    h.Queue(Type::PointerUp, h.On("(2, 0)"));
    h.engine.StepFrame();
    // A finger that went down on nothing still enters cubes it slides over, but no cube was
    // pressed, so none gets the release.
    EXPECT_EQ(j, (Journal{"(2, 0) enter"}));
    EXPECT_EQ(h.pointer().ObjectUnder(h.scene(), h.On("(2, 0)")), &h.Obj("(2, 0)"));
    EXPECT_EQ(h.pointer().ObjectUnder(h.scene(), Off()), nullptr);
}

TEST_F(BoardRow, ATouchTheUiTakesNeverReachesTheCubesAndOtherFingersAreIgnored) {
    // A full-screen button over the board.
    SceneObject* canvas = h.scene().CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    SceneObject* button = h.scene().CreateObject("Cover", canvas);
    auto* rt = button->AddComponent<eng::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the button over the whole canvas, so
    // each touch below lands on it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    int clicks = 0;
    button->AddComponent<eng::Button>()->onClick = [&] { ++clicks; };
    h.engine.StepFrame();

    h.Queue(Type::PointerDown, h.On("(0, 0)"));
    h.Queue(Type::PointerMove, h.On("(1, 0)"));
    h.Queue(Type::PointerUp, h.On("(1, 0)"));
    h.engine.StepFrame();
    EXPECT_TRUE(j.empty());
    // The finger moved between press and release but stayed on the button, so it counts as one
    // click.
    EXPECT_EQ(clicks, 1);

    // With the cover switched off the UI can no longer take the touch. If the cube stays quiet
    // now, it is because of the finger's number.
    button->SetActive(false);
    // Built by hand because Queue leaves the pointer number at its default.
    plat::InputEvent second;
    second.type = Type::PointerDown;
    second.pointer = 1;
    const Vec2 at = h.On("(1, 0)");
    second.x = at.x;
    second.y = at.y;
    h.engine.QueueEvent(second);
    h.engine.StepFrame();
    EXPECT_TRUE(j.empty());
}

// ---- triggers ----------------------------------------------------------------------------

TEST(Triggers, EnterAndExitOnceEachOnBothObjectsAndASwitchedOffColliderLeavesSilently) {
    Journal j;
    Harness h([&](Scene& s) {
        SceneObject* zone = Box(s, "zone", {0, 0, 0}, &j);
        zone->GetComponent<eng::BoxCollider>()->isTrigger = true;
        zone->GetComponent<eng::BoxCollider>()->size = {4, 4, 4};
        Box(s, "ball", {10, 0, 0}, &j);
        Box(s, "wall", {8, 0, 0}, &j);  // solid against solid: never reported
    });
    SceneObject& ball = h.Obj("ball");
    // Each move is followed by one frame, since entering and leaving are reported by the step, not
    // by the move itself.
    const auto moveTo = [&](float x) {
        ball.transform.localPosition.x = x;
        h.engine.StepFrame();
    };
    EXPECT_EQ(j, (Journal{}));
    // The zone reaches from -2 to 2 and the ball is one unit wide, so at 2.4 its near side is at
    // 1.9, just inside.
    moveTo(2.4f);  // overlaps the zone's edge at x = 2
    moveTo(1.0f);  // still inside: nothing new
    EXPECT_EQ(j, (Journal{"zone trigger-enter ball", "ball trigger-enter zone"}));
    moveTo(8.0f);
    // The ball now sits exactly on the wall, yet only the two exits from the zone were added.
    EXPECT_EQ(j.size(), 4u);
    EXPECT_EQ(j[2], "zone trigger-exit ball");
    EXPECT_EQ(j[3], "ball trigger-exit zone");

    j.clear();
    moveTo(0.0f);
    // Switching the ball off while it is inside ends the contact without an exit. The frame after
    // it lets the world forget the pair, so switching the ball on again counts as a new entry.
    ball.SetActive(false);
    h.engine.StepFrame();
    ball.SetActive(true);
    h.engine.StepFrame();
    EXPECT_EQ(j, (Journal{"zone trigger-enter ball", "ball trigger-enter zone", "zone trigger-enter ball",
                          "ball trigger-enter zone"}));
}

TEST(Triggers, ACatchVolumeMaySwitchOffWhatEntersIt) {
    Journal j;
    Harness h([&](Scene& s) {
        SceneObject* catcher = Box(s, "catcher", {0, 0, 0}, &j);
        catcher->GetComponent<eng::BoxCollider>()->isTrigger = true;
        // Runs while the world is still reporting contacts, so colliders drop out in the middle of
        // that work.
        catcher->GetComponent<Touched>()->onTrigger = [](SceneObject& other) { other.SetActive(false); };
        for (int i = 0; i < 2; ++i) Box(s, "ball" + std::to_string(i), {0.2f * i, 0, 0}, &j);
        SceneObject* round = s.CreateObject("ball2");  // sphere against box takes another path
        round->transform.localPosition = {0.9f, 0, 0};
        round->AddComponent<eng::SphereCollider>();
        round->AddComponent<Touched>(&j);
    });
    // No step is needed here: the balls overlap the catcher from the start, and the frame in the
    // Harness constructor already caught them.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h.Obj("ball" + std::to_string(i)).activeSelf()) << i;
    // The catcher hears of each contact first and switches the ball off, so the ball's own trigger
    // call does not follow. The balls also overlap one another, but solid pairs are not reported.
    EXPECT_EQ(j, (Journal{"catcher trigger-enter ball0", "catcher trigger-enter ball1", "catcher trigger-enter ball2"}));
    // Only the catcher's collider remains, as those of the switched-off balls have left the world.
    EXPECT_EQ(h.world().CollidersInWorld(), 1);
    h.engine.StepFrame();
    // The next frame must bring neither exits for the vanished balls nor repeated entries.
    EXPECT_EQ(j.size(), 3u);
}

}  // namespace
