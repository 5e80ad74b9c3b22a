// Rigid bodies in the scene's physics world, stepped by the engine at 1/30 s: impulses and
// forces, explosion fall-off, first contacts, trigger enter and exit for every body kind, a
// collider switched off while contacts are delivered, kinematic movers pushing, poses under
// a parent, re-activation at rest, fast balls against thin walls, cylinders, ramps, layers by
// name, and pools that never hand out a destroyed copy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using eng::Rigidbody;
using eng::Scene;
using eng::SceneObject;
using eng::Vec3;
using Journal = std::vector<std::string>;

constexpr float kDt = 1.0f / 30.0f;

// Notes the contact calls its object receives.
class Contacts : public eng::Component {
public:
    explicit Contacts(Journal* j) : j_(j) {}
    void OnTriggerEnter(SceneObject& other) override {
        Note("enter " + other.name);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(SceneObject& other) override { Note("exit " + other.name); }
    void OnCollisionEnter(SceneObject& other) override { Note("hit " + other.name); }
    std::function<void(SceneObject&)> onEnter;

private:
    void Note(const std::string& what) { j_->push_back(gameObject().name + " " + what); }
    Journal* j_;
};

struct World {
    explicit World(std::function<void(Scene&)> build) {
        engine.RegisterScene("Test", [build](Scene& s) {
            s.System<eng::PhysicsWorld>();
            build(s);
        });
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
    }
    Scene& scene() { return *engine.activeScene(); }
    SceneObject& Obj(const std::string& name) { return *scene().FindAny(name); }
    Rigidbody& Body(const std::string& name) { return *Obj(name).GetComponent<Rigidbody>(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    eng::Engine engine;
};

SceneObject* Box(Scene& s, const std::string& name, Vec3 at, Vec3 size, Journal* j = nullptr) {
    SceneObject* o = s.CreateObject(name);
    o->transform.localPosition = at;
    o->AddComponent<eng::BoxCollider>()->size = size;
    if (j) o->AddComponent<Contacts>(j);
    return o;
}

SceneObject* Ball(Scene& s, const std::string& name, Vec3 at, float radius = 0.25f, Journal* j = nullptr,
                  SceneObject* parent = nullptr) {
    SceneObject* o = s.CreateObject(name, parent);
    o->transform.localPosition = at;
    o->AddComponent<eng::SphereCollider>()->radius = radius;
    o->AddComponent<Rigidbody>();
    if (j) o->AddComponent<Contacts>(j);
    return o;
}

// A body of the given mass without gravity, added when the object has none yet.
Rigidbody& Floating(SceneObject& o, float mass = 1) {
    auto* rb = o.GetComponent<Rigidbody>();
    if (!rb) rb = o.AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = mass;
    return *rb;
}

// ---- forces ------------------------------------------------------------------------------

TEST(Rigidbody, AnImpulseActsAtOnceAForceOverOneStepAndGravityPullsUnlessTurnedOff) {
    World w([](Scene& s) {
        Floating(*Ball(s, "kicked", {0, 0, 0}), 2);
        Floating(*Ball(s, "pushed", {5, 0, 0}), 2);
        Ball(s, "falling", {10, 0, 0});
        Floating(*Ball(s, "floating", {15, 0, 0}));
    });
    w.Step();
    w.Body("kicked").AddForce({4, 0, 0}, eng::ForceMode::Impulse);
    EXPECT_NEAR(w.Body("kicked").velocity().x, 2.0f, 1e-4f);  // 4 N s on 2 kg
    // 6 N on 2 kg for 1/30 s, twice over (added up), then nothing more.
    w.Body("pushed").AddForce({3, 0, 0});
    w.Body("pushed").AddForce({3, 0, 0});
    EXPECT_EQ(w.Body("pushed").velocity().x, 0.0f);
    w.Step();
    EXPECT_NEAR(w.Body("pushed").velocity().x, 3.0f * kDt, 1e-4f);
    EXPECT_NEAR(w.Obj("kicked").transform.position().x, 2.0f * kDt, 1e-3f);
    EXPECT_NEAR(w.Body("falling").velocity().y, -9.81f * 2 * kDt, 1e-3f);
    EXPECT_EQ(w.Body("floating").velocity(), Vec3(0.0f));
    w.Step();
    EXPECT_NEAR(w.Body("pushed").velocity().x, 3.0f * kDt, 1e-4f);

    w.Body("kicked").ZeroVelocity();
    EXPECT_EQ(w.Body("kicked").velocity(), Vec3(0.0f));
    w.Body("kicked").SetVelocity({0, 0, 4});
    EXPECT_EQ(w.Body("kicked").velocity(), Vec3(0, 0, 4));
}

TEST(Rigidbody, ExplosionPushFallsOffLinearlyToNothingAtTheRadius) {
    struct Case {
        const char* what;
        Vec3 body;
        float upwards;
        Vec3 expected;  // velocity of a 1 kg body after the impulse
    };
    const Case cases[] = {
        {"at the centre: straight up", {0, 0, 0}, 0, {0, 10, 0}},
        {"inside, halfway", {2, 0, 0}, 0, {5, 0, 0}},
        {"inside, a quarter out", {0, 0, -1}, 0, {0, 0, -7.5f}},
        {"at the edge", {4, 0, 0}, 0, {0, 0, 0}},
        {"beyond", {6, 0, 0}, 0, {0, 0, 0}},
        // From (0, -2, 0): along (2, 2, 0), with half the strength for being 2 from the centre.
        {"lifted by the upward modifier", {2, 0, 0}, 2, {3.5355f, 3.5355f, 0}},
    };
    for (const Case& c : cases) {
        World w([&](Scene& s) { Floating(*Ball(s, "b", c.body)); });
        w.Step();
        w.Body("b").AddExplosionForce(10, {0, 0, 0}, 4, c.upwards, eng::ForceMode::Impulse);
        const Vec3 v = w.Body("b").velocity();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.expected[k], 1e-3f) << c.what << " axis " << k;
    }
    // As a force it acts over the next step.
    World w([](Scene& s) { Floating(*Ball(s, "b", {2, 0, 0})); });
    w.Step();
    w.Body("b").AddExplosionForce(10, {0, 0, 0}, 4);
    w.Step();
    EXPECT_NEAR(w.Body("b").velocity().x, 5 * kDt, 1e-4f);
}

// ---- contacts ----------------------------------------------------------------------------

TEST(Contacts, ABallLandingAndRestingOnTheFloorMakesOneFirstContactOnEachSide) {
    Journal j;
    World w([&](Scene& s) {
        Box(s, "floor", {0, -0.5f, 0}, {10, 1, 10}, &j);
        Ball(s, "ball", {0, 2, 0}, 0.25f, &j);
    });
    w.Step(90);  // lands after about 0.6 s and then lies still
    EXPECT_EQ(j, (Journal{"floor hit ball", "ball hit floor"}));
    EXPECT_NEAR(w.Obj("ball").transform.position().y, 0.25f, 0.03f);
}

TEST(Contacts, TriggersSeeStaticKinematicAndDynamicBodiesEnterAndLeaveOnce) {
    enum class Kind { Static, Kinematic, Dynamic };
    for (Kind kind : {Kind::Static, Kind::Kinematic, Kind::Dynamic}) {
        Journal j;
        World w([&](Scene& s) {
            Box(s, "zone", {0, 0, 0}, {2, 2, 2}, &j)->GetComponent<eng::BoxCollider>()->isTrigger = true;
            SceneObject* mover = Box(s, "mover", {-4, 0, 0}, {0.5f, 0.5f, 0.5f}, &j);
            if (kind != Kind::Static) Floating(*mover).isKinematic = kind == Kind::Kinematic;
        });
        w.Step();
        if (kind == Kind::Dynamic) w.Body("mover").SetVelocity({6, 0, 0});
        for (int f = 0; f < 45; ++f) {  // 7.5 units at 6 units a second, through the zone
            if (kind != Kind::Dynamic) w.Obj("mover").transform.localPosition.x += 6 * kDt;
            w.Step();
        }
        EXPECT_GT(w.Obj("mover").transform.position().x, 3.0f);
        EXPECT_EQ(j, (Journal{"zone enter mover", "mover enter zone", "zone exit mover", "mover exit zone"}))
            << "kind " << static_cast<int>(kind);
    }
}

TEST(Contacts, AColliderSwitchedOffDuringDeliveryGetsNoMoreCalls) {
    Journal j;
    World w([&](Scene& s) {
        // Apart, so the ball meets both in one step and the volumes never meet each other.
        Box(s, "first", {0, 0, 0}, {1, 1, 1}, &j)->GetComponent<eng::BoxCollider>()->isTrigger = true;
        Box(s, "second", {1.5f, 0, 0}, {1, 1, 1}, &j)->GetComponent<eng::BoxCollider>()->isTrigger = true;
        Floating(*Ball(s, "ball", {-3, 0, 0}, 0.5f, &j));
    });
    // The first volume switches the ball's collider off, as the launcher does at the finish.
    w.Obj("first").GetComponent<Contacts>()->onEnter = [](SceneObject& other) {
        other.GetComponent<eng::SphereCollider>()->enabled = false;
    };
    w.Step();
    w.Obj("ball").transform.localPosition.x = 0.75f;
    w.Step(3);
    EXPECT_EQ(j, (Journal{"first enter ball"}));
}

// ---- motion ------------------------------------------------------------------------------

TEST(Rigidbody, AKinematicMoverMovedByItsTransformPushesADynamicBodyAhead) {
    World w([](Scene& s) {
        Floating(*Box(s, "pusher", {0, 0, 0}, {1, 1, 1})).isKinematic = true;
        Floating(*Box(s, "crate", {1.5f, 0, 0}, {1, 1, 1}));
    });
    w.Step();
    for (int f = 0; f < 30; ++f) {  // 3 units in a second
        w.Obj("pusher").transform.localPosition.x += 3 * kDt;
        w.Step();
    }
    EXPECT_NEAR(w.Obj("pusher").transform.position().x, 3.0f, 1e-4f);
    // Ahead of the pusher, not left behind in it or passed through.
    EXPECT_GT(w.Obj("crate").transform.position().x, 3.0f + 0.95f);
    EXPECT_GT(w.Body("crate").velocity().x, 0.0f);
}

TEST(Rigidbody, ThePoseIsWrittenBackUnderAMovedTurnedParent) {
    World w([](Scene& s) {
        SceneObject* rack = s.CreateObject("rack");
        rack->transform.localPosition = {10, 0, 5};
        rack->transform.localRotation = eng::EulerDegrees(0, 90, 0);
        SceneObject* ball = Ball(s, "ball", {0, 5, 2}, 0.25f, nullptr, rack);
        ball->GetComponent<eng::SphereCollider>()->center = {0, 0.5f, 0};
    });
    const Vec3 start = w.Obj("ball").transform.position();
    EXPECT_NEAR(start.x, 12.0f, 1e-4f);  // local +z is world +x under the turn
    w.Step();  // enters the world
    w.Step(15);
    const float t = 16 * kDt;
    const Vec3 now = w.Obj("ball").transform.position();
    EXPECT_NEAR(now.x, start.x, 1e-3f);
    EXPECT_NEAR(now.z, start.z, 1e-3f);
    EXPECT_NEAR(now.y, 5 - 0.5f * 9.81f * t * t, 0.15f);
    // The local values agree with the world ones.
    EXPECT_NEAR(w.Obj("ball").transform.localPosition.z, 2.0f, 1e-3f);
    // A move by the game is taken as a jump, and the fall goes on from there.
    w.Obj("ball").transform.localPosition = {0, 5, -1};
    w.Step();
    EXPECT_NEAR(w.Obj("ball").transform.position().x, 9.0f, 1e-3f);
    EXPECT_LT(w.Obj("ball").transform.position().y, 5.0f);
}

TEST(Rigidbody, SwitchingAnObjectBackOnStartsItAtRest) {
    World w([](Scene& s) { Floating(*Ball(s, "ball", {0, 0, 0})); });
    w.Step();
    w.Body("ball").SetVelocity({3, 0, 0});
    w.Body("ball").SetAngularVelocity({0, 2, 0});
    w.Step();
    w.Obj("ball").SetActive(false);
    EXPECT_EQ(w.Body("ball").velocity(), Vec3(0.0f));
    w.Body("ball").AddForce({5, 0, 0}, eng::ForceMode::Impulse);  // ignored while off
    w.Step();
    w.Obj("ball").SetActive(true);
    EXPECT_EQ(w.Body("ball").velocity(), Vec3(0.0f));
    EXPECT_EQ(w.Body("ball").angularVelocity(), Vec3(0.0f));
    const float x = w.Obj("ball").transform.position().x;
    w.Step(3);
    EXPECT_EQ(w.Obj("ball").transform.position().x, x);
}

TEST(Rigidbody, AFastBallNeverPassesThroughAThinWall) {
    for (float speed : {20.0f, 60.0f, 150.0f, 400.0f}) {
        Journal j;
        World w([&](Scene& s) {
            Box(s, "wall", {0, 0, 5}, {8, 4, 0.05f}, &j);
            Floating(*Ball(s, "ball", {0, 0, 0}, 0.25f, &j)).bounciness = 0.5f;
        });
        w.Step();
        w.Body("ball").SetVelocity({0, 0, speed});
        w.Step(10);
        EXPECT_LT(w.Obj("ball").transform.position().z, 5.0f) << speed;
        EXPECT_EQ(j.size(), 2u) << speed;
        if (j.size() == 2) {
            EXPECT_EQ(j[0], "wall hit ball") << speed;
        }
    }
}

TEST(Colliders, CylindersStandAlongYAndLayersAreFoundByName) {
    World w([](Scene& s) {
        auto& world = s.System<eng::PhysicsWorld>();
        world.NameLayer(3, "Floor");
        world.NameLayer(5, "Wall");
        SceneObject* post = s.CreateObject("post");
        post->layer = world.LayerNamed("Wall");
        post->transform.localScale = {2, 1, 1};  // the larger of x and z scales the radius
        auto* c = post->AddComponent<eng::CylinderCollider>();
        c->radius = 0.5f;
        c->height = 4;
    });
    auto& world = w.scene().System<eng::PhysicsWorld>();
    EXPECT_EQ(world.LayerNamed("Floor"), 3);
    EXPECT_EQ(world.LayerNamed("Sky"), -1);
    EXPECT_EQ(world.MaskOf({"Floor", "Wall"}), (1u << 3) | (1u << 5));
    const auto side = world.Raycast({{5, 1.5f, 0}, {-1, 0, 0}}, 100, world.MaskOf({"Wall"}));
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->point.x, 1.0f, 1e-3f);
    const auto top = world.Raycast({{0, 5, 0}, {0, -1, 0}}, 100);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->point.y, 2.0f, 1e-3f);
    EXPECT_FALSE(world.Raycast({{0, 2.5f, 0}, {-1, 0, 0}}, 100));  // above its top
    EXPECT_FALSE(world.Raycast({{5, 1.5f, 0}, {-1, 0, 0}}, 100, world.MaskOf({"Floor"})));
}

// Ray casts between frames find a collider where its object is now: moved through a far
// parent, turned, scaled, re-parented, or its centre shifted, each after the last cast.
TEST(Colliders, ARayFindsAColliderWhereverItsObjectOrAParentHasJustGone) {
    World w([](Scene& s) {
        SceneObject* top = s.CreateObject("top");
        SceneObject* mid = s.CreateObject("mid", top);
        Box(s, "crate", {0, 0, 0}, {1, 1, 1})->SetParent(mid);
        s.CreateObject("other");
    });
    auto& world = w.scene().System<eng::PhysicsWorld>();
    SceneObject& crate = w.Obj("crate");
    const auto hitX = [&](float y) {
        const auto hit = world.Raycast({{10, y, 0}, {-1, 0, 0}}, 100);
        return hit && hit->object == &crate ? hit->point.x : -99.0f;
    };
    ASSERT_NEAR(hitX(0), 0.5f, 1e-3f);
    const struct {
        const char* what;
        std::function<void()> change;
        float y, x;  // where a ray along -x now meets the crate's near face
    } cases[] = {
        {"the top parent moves", [&] { w.Obj("top").transform.localPosition = {2, 0, 0}; }, 0, 2.5f},
        {"the middle one turns", [&] { w.Obj("mid").transform.localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)); }, 0, 2.5f},
        {"the top parent grows", [&] { w.Obj("top").transform.localScale = {3, 3, 3}; }, 0, 3.5f},
        // Up in the crate is -x in the world now, three times as far.
        {"the centre shifts", [&] { crate.GetComponent<eng::BoxCollider>()->center = {0, 1, 0}; }, 0, 0.5f},
        {"it moves to another parent", [&] { crate.SetParent(&w.Obj("other")); }, 1, 0.5f},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_NEAR(hitX(c.y), c.x, 1e-3f) << c.what;
    }
}

// A ramp of 4 x 2 x 6 by its object's scale: the slope climbs y = z / 3 from the front edge
// (z = -3, y = -1) to the top of the back face (z = 3, y = 1).
SceneObject* Ramp(Scene& s, Vec3 at) {
    SceneObject* o = s.CreateObject("ramp");
    o->transform.localPosition = at;
    o->transform.localScale = {4, 2, 6};
    o->AddComponent<eng::RampCollider>();
    return o;
}

TEST(Colliders, ARampIsAWedgeScaledWithItsObjectWithTheSlopeRisingTowardsPlusZ) {
    World w([](Scene& s) { Ramp(s, {0, 0, 0}); });
    auto& world = w.scene().System<eng::PhysicsWorld>();
    struct Case {
        const char* what;
        Vec3 from, direction;
        bool hits;
        Vec3 point;
    };
    const Case cases[] = {
        {"down onto the upper slope", {0, 5, 1.5f}, {0, -1, 0}, true, {0, 0.5f, 1.5f}},
        {"down onto the lower slope", {1.5f, 5, -1.5f}, {0, -1, 0}, true, {1.5f, -0.5f, -1.5f}},
        {"up into the bottom", {0, -5, -2}, {0, 1, 0}, true, {0, -1, -2}},
        {"along -z into the back face", {0, 0.8f, 10}, {0, 0, -1}, true, {0, 0.8f, 3}},
        {"along +z into the slope", {0, 0.5f, -10}, {0, 0, 1}, true, {0, 0.5f, 1.5f}},
        {"into a side", {10, 0, 1}, {-1, 0, 0}, true, {2, 0, 1}},
        {"beside a side", {2.2f, 5, 1}, {0, -1, 0}, false, {}},
        {"over the top", {0, 1.2f, 10}, {0, 0, -1}, false, {}},
    };
    for (const Case& c : cases) {
        const auto hit = world.Raycast({c.from, c.direction}, 100);
        ASSERT_EQ(hit.has_value(), c.hits) << c.what;
        if (!hit) continue;
        EXPECT_NEAR(hit->point.x, c.point.x, 0.02f) << c.what;
        EXPECT_NEAR(hit->point.y, c.point.y, 0.02f) << c.what;
        EXPECT_NEAR(hit->point.z, c.point.z, 0.02f) << c.what;
    }
    const auto slope = world.Raycast({{0, 5, 0}, {0, -1, 0}}, 100);
    ASSERT_TRUE(slope);
    EXPECT_NEAR(glm::dot(slope->normal, glm::normalize(Vec3(0, 3, -1))), 1.0f, 1e-3f);
}

TEST(Rigidbody, ABallOnARampRollsDownTowardsMinusZOnItsSlope) {
    World w([](Scene& s) {
        Ramp(s, {0, 0, 0});
        Ball(s, "ball", {0, 0.3f, 0});
    });
    // Resting on the slope the centre is r / cos(slope) above it.
    const float above = 0.25f * std::sqrt(10.0f) / 3;
    for (int frame = 1; frame <= 20; ++frame) {
        w.Step();
        const Vec3 at = w.Obj("ball").transform.position();
        EXPECT_GT(at.y - at.z / 3, above - 0.02f) << "sunk into the slope by frame " << frame;
    }
    const Vec3 at = w.Obj("ball").transform.position();
    EXPECT_NEAR(at.y - at.z / 3, above, 0.02f) << "rolls on the slope";
    EXPECT_LT(at.z, -0.2f);
    EXPECT_LT(w.Body("ball").velocity().z, -0.5f);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
}

TEST(Rigidbody, ABallRollingAtARampRunsUpItsSlope) {
    World w([](Scene& s) {
        Box(s, "floor", {0, -0.5f, 0}, {20, 1, 40});
        Ramp(s, {0, 1, 0});  // its bottom on the floor, the slope up from z = -3
        Ball(s, "ball", {0, 0.25f, -8});
    });
    w.Step();
    w.Body("ball").SetVelocity({0, 0, 5});
    float highest = 0, zThere = 0;
    for (int frame = 0; frame < 60; ++frame) {
        w.Step();
        const Vec3 at = w.Obj("ball").transform.position();
        if (at.y > highest) highest = at.y, zThere = at.z;
    }
    EXPECT_GT(highest, 0.6f) << "resting on the floor it is at 0.25";
    EXPECT_GT(zThere, -3.0f);
    EXPECT_LT(zThere, 3.0f);
}

// ---- pools -------------------------------------------------------------------------------

TEST(ObjectPool, NeverHandsOutADestroyedCopyAndGrowsOnlyWhenAllowed) {
    World w([](Scene&) {});
    Scene& s = w.scene();
    eng::ObjectPool pool;
    int made = 0;
    pool.onCreate = [&](SceneObject&) { ++made; };
    pool.Bind(s, eng::ObjectTemplate{"ball", [](Scene& sc, SceneObject* parent) {
                                         return Ball(sc, "ball", {0, 0, 0}, 0.25f, nullptr, parent);
                                     }});
    pool.Fill(2);
    ASSERT_EQ(pool.copies().size(), 2u);
    EXPECT_EQ(made, 2);
    SceneObject* first = pool.Get();
    EXPECT_EQ(first, pool.copies()[0]);
    EXPECT_FALSE(first->activeSelf());

    // Marked for removal: skipped at once, and forgotten when swept.
    first->Destroy();
    SceneObject* second = pool.Get();
    EXPECT_EQ(second, pool.copies()[1]);
    w.Step();
    ASSERT_EQ(pool.copies().size(), 1u);
    EXPECT_EQ(pool.copies()[0], second);

    second->SetActive(true);
    pool.willGrow = false;
    EXPECT_EQ(pool.Get(), nullptr);
    pool.willGrow = true;
    SceneObject* grown = pool.Get();
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, second);
    EXPECT_EQ(made, 3);
    for (SceneObject* o : pool.copies()) EXPECT_FALSE(o->destroyed());
}

}  // namespace
