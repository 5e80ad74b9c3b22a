// The course launcher and its balls in small hand-built scenes: the limits and steering
// rules, the first touch, the firing rate, the pools, the launcher's contacts, a ball's
// flight and hits, counted and recycled balls, taps on controls, and the thrown cylinder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/ScreenPoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/BallScript.h"
#include "game/ballcourse/CourseObstacles.h"
#include "game/ballcourse/CylinderManager.h"
#include "game/ballcourse/LauncherRules.h"
#include "game/ballcourse/TargetManager.h"
#include "platform/InputEvent.h"

namespace {

using namespace ballcourse;
using eng::Scene;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using Journal = std::vector<std::string>;
using Type = plat::InputEvent::Type;

constexpr Vec2 kCentre{270, 480};  // of the 540 x 960 screen
// The tests count time in frames: one StepFrame stands for this long, so 30 steps are a second and
// the launcher's speed of 3 carries it 0.1 units forward in each.
constexpr float kDt = 1.0f / 30.0f;

// Counts the shakes. The moveCam flag and camTp come from the base, so tests can read the flag
// there after the launcher has set it.
struct FakeCamera : LauncherCamera {
    int shakes = 0;
    void DoShake() override { ++shakes; }
};

// Writes down each call by name in the order it arrives, so one comparison with a Journal checks
// which calls came, how often and in what order.
struct FakeFlow : LauncherFlow {
    Journal calls;
    void StartGame() override { calls.push_back("start"); }
    void GameFinishCheck() override { calls.push_back("finish"); }
    void GameOverCheck() override { calls.push_back("over"); }
    void DiaCollect() override { calls.push_back("dia"); }
};

// It has to be a component as well as an emitter, because Course only adds it to the launcher's
// object and never hands it to the launcher.
class FakeEmitter : public eng::Component, public LoopingEmitter {
public:
    Journal calls;
    void Play() override { calls.push_back("play"); }
    void Stop() override { calls.push_back("stop"); }
    // The seconds are cut to a whole number for the journal, so 1.0 is written as "lifetime 1",
    // and a value of 1.9 would read the same.
    void SetLifetime(float s) override { calls.push_back("lifetime " + std::to_string(static_cast<int>(s))); }
};

// Tests fill this with designated initializers, which must name the fields in the order they are
// declared here, so moving a field can stop tests from compiling.
struct Setup {
    int pooledAmount = 3;
    bool willGrow = true;
    float FireRate = 0.25f;
    float launchForce = 0;
    float speed = 3;
    bool emitter = true;
    std::function<void(Scene&)> extra = {};
};

// The box is solid and has no Rigidbody. A caller that wants a trigger sets isTrigger afterwards,
// as the catch volume does. It works both while a scene is being built and in one that is already
// running.
SceneObject* Box(Scene& s, const std::string& name, const std::string& tag, Vec3 at, Vec3 size) {
    SceneObject* o = s.CreateObject(name);
    o->tag = tag;
    o->transform.localPosition = at;
    o->AddComponent<eng::BoxCollider>()->size = size;
    return o;
}

// A launcher at z 10 in front of a camera at z 0, a retry button over the top quarter of the
// screen, balls without gravity.
struct Course {
    // Builds and loads the scene but steps no frame, so most tests call Step once before they
    // touch anything. The builder keeps its own copy of setup but reaches the course through this,
    // so a Course has to stay where it was made.
    explicit Course(Setup setup = {}) {
        engine.RegisterScene("Test", [this, setup](Scene& s) {
            s.System<eng::PhysicsWorld>();
            SceneObject* camObj = s.CreateObject("Main Camera");
            camObj->AddComponent<eng::Camera>();
            cam.camTp = &camObj->transform;

            SceneObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<eng::Canvas>();
            SceneObject* retry = s.CreateObject("Retry", canvas);
            auto* rt = retry->AddComponent<eng::RectTransform>();
            // The anchors span the upper quarter and the zero sizeDelta adds nothing to them, so
            // on the 540 x 960 screen the button is 540 wide and 240 tall. A slide of 60 or 100
            // pixels sideways from its middle is still over it.
            rt->anchorMin = {0, 0.75f};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {0, 0};
            retry->AddComponent<eng::Button>()->onClick = [this] { ++clicks; };

            SceneObject* l = s.CreateObject("Launcher");
            l->tag = kPlayerTag;
            l->transform.localPosition = {0, kLauncherY, 10};
            auto* trigger = l->AddComponent<eng::BoxCollider>();
            // As a trigger the launcher is told of contacts in OnTriggerEnter and is not stopped
            // by solid boxes, which is what lets it run through a wall after the finish.
            trigger->isTrigger = true;
            trigger->size = {1, 0.5f, 1};
            if (setup.emitter) emitter = l->AddComponent<FakeEmitter>();
            SceneObject* muzzle = s.CreateObject("LaunchPos", l);
            // The trigger reaches 0.5 ahead of the launcher's middle. A ball of radius 0.2 placed
            // 0.8 ahead has its back at 0.6, so it starts clear of the launcher that fires it.
            muzzle->transform.localPosition = {0, 0, 0.8f};

            bl = l->AddComponent<BallLauncher>();
            bl->cam = &cam;
            bl->gm = &gm;
            bl->PTp = &l->transform;
            bl->LaunchPos = &muzzle->transform;
            bl->speed = setup.speed;
            bl->launchForce = setup.launchForce;
            bl->FireRate = setup.FireRate;
            bl->pooledAmount = setup.pooledAmount;
            bl->willGrow = setup.willGrow;
            bl->Ball = {"Ball", [](Scene& sc, SceneObject* parent) {
                            SceneObject* b = sc.CreateObject("Ball", parent);
                            b->tag = kBallTag;
                            b->AddComponent<eng::SphereCollider>()->radius = 0.2f;
                            b->AddComponent<eng::Rigidbody>()->useGravity = false;
                            b->AddComponent<BallScript>();
                            return b;
                        }};
            bl->BallPart = {"Burst", [](Scene& sc, SceneObject* parent) {
                                SceneObject* b = sc.CreateObject("Burst", parent);
                                b->AddComponent<DestroyThis1>();
                                return b;
                            }};
            bl->PlayerPart = s.CreateObject("PlayerPart");
            // Starts switched off, so finding it active later shows that the launcher crashed.
            // TutoPanel is the reverse: it starts on, and the start of the level hides it.
            bl->PlayerPart->SetActive(false);
            bl->TutoPanel = s.CreateObject("TutoPanel");
            // Runs last, when the launcher and everything it points to are already in place.
            if (setup.extra) setup.extra(s);
        });
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
    }
    Scene& scene() { return *engine.activeScene(); }
    // The lookup has to find switched-off objects too, since tests ask for the launcher after a
    // crash has turned it off. The result is dereferenced unchecked, so the name must exist in the
    // scene.
    SceneObject& Obj(const std::string& name) { return *scene().FindAny(name); }
    Vec3 LauncherAt() { return Obj("Launcher").transform.localPosition; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    // Each call also steps a frame, so a touch takes time: while the launcher is running it moves
    // forward and may fire during the same call. A press stays down over later steps until a
    // PointerUp is sent.
    void Touch(Type type, Vec2 at) {
        plat::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        engine.QueueEvent(e);
        engine.StepFrame();
    }
    std::vector<SceneObject*> Active(const std::string& name) {
        std::vector<SceneObject*> out;
        // Checks the object's own switch and passes over those already marked destroyed, which can
        // still be listed in the scene.
        for (auto& o : scene().objects())
            if (o->name == name && o->activeSelf() && !o->destroyed()) out.push_back(o.get());
        return out;
    }
    // A pooled ball switched on by hand, as the launcher would fire it, with no push.
    BallScript& Launch(Vec3 at = {0, 5, 40}) {
        // The pool must have a free ball or be allowed to grow, because the result is used
        // straight away. The ball is placed before it is switched on, so its flight begins at the
        // new spot, and the default spot is well away from the launcher.
        eng::Rigidbody* ball = bl->GetPooledObject();
        EXPECT_NE(ball, nullptr);
        ball->transform().SetPosition(at);
        ball->gameObject().SetActive(true);
        return *ball->gameObject().GetComponent<BallScript>();
    }

    eng::Engine engine;
    FakeCamera cam;
    FakeFlow gm;
    FakeEmitter* emitter = nullptr;
    BallLauncher* bl = nullptr;
    int clicks = 0;
};

// ---- rules --------------------------------------------------------------------------------

TEST(LauncherRules, ClampsKeepTheLauncherOnTheCourseAndInFrontOfTheCamera) {
    // The nearest allowed z is the camera's plus 6, so a camera at 12 turns 10 into 18, and x is
    // held within 3.95 either side. Whenever either limit acts, the height is also set to 0.34,
    // which is why y is checked in every row.
    struct Case {
        Vec3 in;
        float cameraZ;
        Vec3 out;
    } cases[] = {
        {{1, 0.5f, 20}, 0, {1, 0.5f, 20}},          // inside: the height is left alone
        {{1, 0.5f, 5.9f}, 0, {1, 0.34f, 6}},        // too close to the camera
        {{-4.2f, 0.5f, 20}, 0, {-3.95f, 0.34f, 20}},
        {{4.2f, 0.5f, 20}, 0, {3.95f, 0.34f, 20}},
        {{3.95f, 0.5f, 20}, 0, {3.95f, 0.5f, 20}},  // on the limit is inside
        {{5, 0.5f, 10}, 12, {3.95f, 0.34f, 18}},    // both at once
    };
    for (const auto& c : cases) {
        const Vec3 got = ClampLauncher(c.in, c.cameraZ);
        EXPECT_FLOAT_EQ(got.x, c.out.x) << c.in.x << "," << c.in.z;
        EXPECT_FLOAT_EQ(got.y, c.out.y) << c.in.x << "," << c.in.z;
        EXPECT_FLOAT_EQ(got.z, c.out.z) << c.in.x << "," << c.in.z;
    }
}

// A last point of exactly (0, 0) means there is no reference yet. The middle of the screen also
// maps to (0, 0), so the tests that steer press away from it. Otherwise x is scaled by 10 and y by
// 14: a drag of 0.1 up gives 1.4 units of z.
TEST(LauncherRules, SteeringScalesTheDragAndTakesAReferenceOnTheFirstFrame) {
    struct Case {
        Vec2 last, point;
        Vec3 move;
    } cases[] = {
        {{0, 0}, {0.3f, -0.2f}, {0, 0, 0}},            // no reference yet: nothing moves
        {{0.3f, -0.2f}, {0.4f, -0.2f}, {1, 0, 0}},     // a tenth of the width: one unit
        {{0.1f, 0.1f}, {0.1f, 0.2f}, {0, 0, 1.4f}},    // a tenth of the height: 1.4 units
        {{-0.5f, -0.5f}, {0.5f, 0.5f}, {10, 0, 14}},   // the whole screen
    };
    for (const auto& c : cases) {
        const Steer s = SteerFrom(c.last, c.point);
        EXPECT_NEAR(s.move.x, c.move.x, 1e-5f);
        EXPECT_EQ(s.move.y, 0);
        EXPECT_NEAR(s.move.z, c.move.z, 1e-5f);
        // The new reference is handed back even on the frame that moves nothing, and the next
        // frame measures its drag from it.
        EXPECT_EQ(s.lastMousePos, c.point);
    }
    // Touch points are fractions of the screen measured from its middle, so they run from -0.5 to
    // 0.5: x 540 gives (540 - 270) / 540 = 0.5, and y 0 gives (0 - 480) / 960 = -0.5.
    EXPECT_EQ(TouchPoint({270, 480}, 540, 960), Vec2(0, 0));
    EXPECT_EQ(TouchPoint({540, 0}, 540, 960), Vec2(0.5f, -0.5f));
}

// ---- touches ------------------------------------------------------------------------------

TEST(BallLauncher, TheFirstTouchStartsAndFiresAtOnceAndSteersFromItsSecondFrame) {
    Course c;
    c.Step(5);
    EXPECT_FLOAT_EQ(c.LauncherAt().z, 10) << "nothing moves before the first touch";
    EXPECT_TRUE(c.Obj("TutoPanel").activeSelf());
    EXPECT_TRUE(c.Active("Ball").empty());

    c.Touch(Type::PointerDown, kCentre + Vec2(100, -200));
    EXPECT_TRUE(c.bl->started && c.bl->canFire && c.bl->canMove && c.cam.moveCam);
    EXPECT_EQ(c.gm.calls, Journal{"start"});
    EXPECT_FALSE(c.Obj("TutoPanel").activeSelf());
    EXPECT_EQ(c.Active("Ball").size(), 1u) << "the first ball leaves with the first touch";
    EXPECT_FLOAT_EQ(c.LauncherAt().x, 0);
    // Running forward begins on the very frame of the press, 3 units a second for a thirtieth of a
    // second, while the drag adds nothing yet.
    EXPECT_NEAR(c.LauncherAt().z, 10 + 3 * kDt, 1e-4f);

    c.Touch(Type::PointerMove, kCentre + Vec2(154, -200));  // a tenth of the width
    EXPECT_NEAR(c.LauncherAt().x, 1, 1e-4f);

    // Lifting and touching elsewhere takes a new reference: no jump.
    c.Touch(Type::PointerUp, kCentre + Vec2(154, -200));
    // Measured from the old reference this would be a drag of 404 pixels to the left, about -7.5
    // units, enough to throw the launcher against the left limit.
    c.Touch(Type::PointerDown, kCentre + Vec2(-250, 100));
    EXPECT_NEAR(c.LauncherAt().x, 1, 1e-4f);
    const float z = c.LauncherAt().z;
    c.Touch(Type::PointerMove, kCentre + Vec2(-250, 196));  // a tenth of the height
    EXPECT_NEAR(c.LauncherAt().z, z + 1.4f + 3 * kDt, 1e-4f);
    EXPECT_EQ(c.gm.calls, Journal{"start"}) << "the level starts once";
}

TEST(BallLauncher, ATapOnAPanelControlNeitherStartsNorSteersNorFires) {
    Course c;
    c.Step();
    const Vec2 onRetry = *eng::ScreenPointOf(c.Obj("Retry"));
    c.Touch(Type::PointerDown, onRetry);
    c.Touch(Type::PointerMove, onRetry + Vec2(60, 0));
    c.Touch(Type::PointerUp, onRetry + Vec2(60, 0));
    EXPECT_EQ(c.clicks, 1);
    EXPECT_FALSE(c.bl->started);
    EXPECT_TRUE(c.gm.calls.empty());
    EXPECT_TRUE(c.Active("Ball").empty());

    // Once playing, a press on a control throws nothing and moves the launcher only forward.
    c.Touch(Type::PointerDown, kCentre);
    c.Touch(Type::PointerUp, kCentre);
    c.Step(20);  // every ball retired or far off; the firing time has passed
    const auto ballsBefore = c.Active("Ball").size();
    const float x = c.LauncherAt().x;
    c.Touch(Type::PointerDown, onRetry);
    c.Touch(Type::PointerMove, onRetry + Vec2(100, 0));
    EXPECT_EQ(c.Active("Ball").size(), ballsBefore);
    EXPECT_FLOAT_EQ(c.LauncherAt().x, x);
    // The second press is never released in this test, so the count is still the one from the
    // first tap.
    EXPECT_EQ(c.clicks, 1) << "the slide off the button is not a click";
}

TEST(BallLauncher, BallsLeaveStrictlyAfterEachFireRateAtMostOnePerFrame) {
    struct Case {
        float rate;
        int framesApart;
    } cases[] = {{0, 1}, {0.25f, 8}, {0.45f, 14}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rate);
        // The pool must be allowed to grow here: at a rate of 0 a ball leaves every frame and
        // lives for more than 50 frames, far beyond the four made at the start.
        Course c({.pooledAmount = 4, .FireRate = k.rate});
        c.Step();
        c.Touch(Type::PointerDown, kCentre);
        std::vector<int> shots{0};
        double next = c.bl->nextFireTime;
        for (int f = 1; f < 60; ++f) {
            c.Step();
            // A change of nextFireTime marks a shot. Counting active balls would not do, because
            // old ones retire during the same two seconds.
            if (c.bl->nextFireTime != next) shots.push_back(f);
            next = c.bl->nextFireTime;
        }
        // Keeps the loop below from passing on an empty list. Even the slowest rate fires on
        // frames 0, 14, 28, 42 and 56.
        ASSERT_GT(shots.size(), 3u);
        for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], k.framesApart);
    }
}

// ---- pools --------------------------------------------------------------------------------

TEST(BallPool, AFullPoolThatMayNotGrowSkipsTheShotUntilABallIsFree) {
    // With a rate of 0 the touch fires one ball and the next step the other, so the pool is used
    // up after two frames and the three steps that follow have nothing to throw, although the
    // finger is still down.
    Course c({.pooledAmount = 2, .willGrow = false, .FireRate = 0});
    c.Step();
    EXPECT_EQ(c.bl->pooledObjects().copies().size(), 2u);
    EXPECT_EQ(c.bl->pooledParticles().copies().size(), 2u);
    for (SceneObject* ball : c.bl->pooledObjects().copies())
        EXPECT_EQ(ball->GetComponent<BallScript>()->bl, c.bl) << "every ball knows its launcher";
    c.Touch(Type::PointerDown, kCentre);
    c.Step();
    const double timeOfLastShot = c.bl->nextFireTime;
    c.Step(3);
    EXPECT_EQ(c.Active("Ball").size(), 2u);
    EXPECT_EQ(c.bl->nextFireTime, timeOfLastShot) << "a skipped shot leaves the time alone";
    // Switching a ball off is all it takes to give it back, and the held touch fires it again on
    // the next frame.
    c.Active("Ball")[0]->SetActive(false);
    c.Step();
    EXPECT_EQ(c.Active("Ball").size(), 2u);
    EXPECT_GT(c.bl->nextFireTime, timeOfLastShot);
    EXPECT_EQ(c.bl->pooledObjects().copies().size(), 2u);
}

TEST(BallPool, NeverHandsOutOrListsARemovedBall) {
    Course c({.pooledAmount = 3, .willGrow = false});
    c.Step();
    SceneObject* removed = c.bl->pooledObjects().copies()[0];
    removed->Destroy();
    c.Step();
    for (SceneObject* ball : c.bl->pooledObjects().copies()) EXPECT_NE(ball, removed);
    eng::Rigidbody* a = c.bl->GetPooledObject();
    ASSERT_NE(a, nullptr);
    // GetPooledObject does not mark the ball as taken. It counts as in use once it is active, so
    // each one is switched on before the next is asked for. Three balls less the removed one leave
    // two, and the third request gets null.
    a->gameObject().SetActive(true);
    eng::Rigidbody* b = c.bl->GetPooledObject();
    ASSERT_NE(b, nullptr);
    b->gameObject().SetActive(true);
    EXPECT_EQ(c.bl->GetPooledObject(), nullptr);
}

// ---- the launcher's contacts ----------------------------------------------------------------

TEST(BallLauncher, ContactsFinishCollectCrashOrPass) {
    struct Case {
        std::string tag;
        bool gameOverFirst;
        Journal flow;
        bool crashed;
    } cases[] = {
        {kTargetTag, false, {"over"}, true},
        {kTargetTag, true, {"over"}, true},  // a target always crashes
        {kBlackTag, false, {"over"}, true},
        {kBlackTag, true, {}, false},        // a black wall needs the launcher moving
        {kBlueTag, false, {}, false},
        {"Untagged", false, {}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tag + (k.gameOverFirst ? " after GameOvr" : ""));
        Course c;
        c.Step();
        c.Touch(Type::PointerDown, kCentre);
        // Drops the "start" of the touch, so each row lists only what the contact itself caused.
        c.gm.calls.clear();
        // GameOvr by itself records no flow call, shows no PlayerPart and shakes nothing, as the
        // black row after it shows. It only leaves the launcher in a state where a black wall no
        // longer crashes it.
        if (k.gameOverFirst) c.bl->GameOvr();
        // Placed far ahead of the launcher, so the direct call below is the only contact and the
        // physics adds none of its own.
        SceneObject* other = Box(c.scene(), "Other", k.tag, {0, 0, 50}, Vec3(1));
        c.bl->OnTriggerEnter(*other);
        EXPECT_EQ(c.gm.calls, k.flow);
        EXPECT_EQ(c.Obj("Launcher").activeSelf(), !k.crashed);
        EXPECT_EQ(c.Obj("PlayerPart").activeSelf(), k.crashed);
        EXPECT_EQ(c.cam.shakes, k.crashed ? 1 : 0);
        if (k.crashed) {
            EXPECT_FALSE(c.bl->canFire || c.bl->canMove || c.cam.moveCam);
            EXPECT_EQ(c.Obj("PlayerPart").transform.position(), c.Obj("Launcher").transform.position());
            EXPECT_EQ(c.emitter->calls.back(), "stop");
        }
    }
}

TEST(BallLauncher, ADiamondIsCollectedWithABurstWhereItStood) {
    Course c;
    c.Step();
    SceneObject* dia = Box(c.scene(), "Diamond", kDiamondTag, {2, 1, 30}, Vec3(0.5f));
    // The level has not been started here: collecting works without a touch.
    c.bl->OnTriggerEnter(*dia);
    EXPECT_EQ(c.gm.calls, Journal{"dia"});
    EXPECT_FALSE(dia->activeSelf());
    ASSERT_EQ(c.Active("Burst").size(), 1u);
    EXPECT_EQ(c.Active("Burst")[0]->transform.position(), Vec3(2, 1, 30));
}

TEST(BallLauncher, AfterTheFinishItRunsAtFifteenSteerableButNeverCrashesOrFires) {
    Course c({.extra = [](Scene& s) {
        Box(s, "Line", kFinishTag, {0, kLauncherY, 12}, {8, 1, 0.2f});
        Box(s, "Wall", kTargetTag, {0, kLauncherY, 16}, {8, 1, 0.5f});
    }});
    c.Step();
    c.Touch(Type::PointerDown, kCentre + Vec2(0, -100));
    // The launcher's front is at 10.5 and the line's near face at 11.9, so at 0.1 a frame it gets
    // there in about 14 frames. The limit of 30 only ends the wait if the finish never comes.
    for (int i = 0; i < 30 && c.bl->canFire; ++i) c.Step();
    EXPECT_FALSE(c.bl->canFire);
    EXPECT_EQ(c.bl->speed, 15);
    EXPECT_EQ(c.gm.calls, (Journal{"start", "finish"}));
    // A start by touch leaves no "play" here, unlike a call to Starting once the launcher has
    // taken its emitter. The finish shortens the lifetime and does not stop the emitter.
    EXPECT_EQ(c.emitter->calls, (Journal{"lifetime 1"}));
    const auto balls = c.Active("Ball").size();
    float z = c.LauncherAt().z;
    c.Touch(Type::PointerMove, kCentre + Vec2(54, -100));
    EXPECT_NEAR(c.LauncherAt().z, z + 15 * kDt, 1e-4f);
    EXPECT_NEAR(c.LauncherAt().x, 1, 1e-4f);
    // Twenty frames at 0.5 each are 10 units. The wall is 8 wide and the launcher is held within
    // 3.95 of the middle, so it cannot have gone round, and beyond z 16.75 it is wholly past.
    c.Step(20);  // through the wall
    EXPECT_GT(c.LauncherAt().z, 17);
    EXPECT_TRUE(c.Obj("Launcher").activeSelf());
    EXPECT_EQ(c.gm.calls, (Journal{"start", "finish"}));
    EXPECT_LE(c.Active("Ball").size(), balls);
}

TEST(BallLauncher, RunningIntoATargetCrashesIt) {
    Course c({.extra = [](Scene& s) { Box(s, "Block", kTargetTag, {0, kLauncherY, 12}, {2, 1, 0.5f}); }});
    c.Step();
    c.Touch(Type::PointerDown, kCentre);
    // The block's near face is at 11.75, or 1.25 units from the launcher's front: about 13 of
    // these 30 frames.
    c.Step(30);
    EXPECT_FALSE(c.Obj("Launcher").activeSelf());
    EXPECT_EQ(c.gm.calls, (Journal{"start", "over"}));
    EXPECT_EQ(c.emitter->calls, (Journal{"stop"}));
}

TEST(BallLauncher, ARetryStartBeforeTheLauncherStartedIsSafe) {
    for (bool withEmitter : {false, true}) {
        SCOPED_TRACE(withEmitter);
        Course c({.emitter = withEmitter});
        c.bl->Starting();  // before its first frame: no emitter taken yet
        EXPECT_TRUE(c.bl->started && c.bl->canFire && c.bl->canMove && c.cam.moveCam);
        EXPECT_FALSE(c.Obj("TutoPanel").activeSelf());
        c.Step();
        // The journal must then hold a single "play", which shows that the earlier call passed
        // over the emitter and this one reached it. Without an emitter the call only has to come
        // back.
        c.bl->Starting();
        if (withEmitter) {
            EXPECT_EQ(c.emitter->calls, Journal{"play"});
        }
    }
}

// ---- balls --------------------------------------------------------------------------------

TEST(BallScript, ABallIsRetiredOneAndAHalfSecondsAfterItLeaves) {
    Course c;
    c.Step();
    BallScript& ball = c.Launch();
    ball.rb->SetVelocity({0, 0, 1});
    // Still on after 52 frames and off after 55, so a flight that touches nothing ends between
    // 1.73 and 1.83 s after the ball is switched on.
    c.Step(52);  // 1.73 s
    EXPECT_TRUE(ball.gameObject().activeSelf());
    c.Step(3);
    EXPECT_FALSE(ball.gameObject().activeSelf());
}

TEST(BallScript, ItsFirstContactDecidesAndATargetPushesItAndShowsABurst) {
    struct Case {
        std::vector<std::string> contacts;
        bool burst;
    } cases[] = {
        {{kTargetTag}, true},
        {{kBlueTag}, true},
        {{kBlackTag}, true},
        {{"Floor", kTargetTag}, false},  // the floor came first
        {{kFinishTag}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.contacts.back());
        Course c;
        c.Step();
        BallScript& ball = c.Launch();
        // The contacts are delivered by hand in the listed order, from boxes set well away from
        // the ball, so nothing else can be its first contact.
        for (const auto& tag : k.contacts) ball.OnCollisionEnter(*Box(c.scene(), "Hit", tag, {0, -5, 0}, Vec3(1)));
        EXPECT_TRUE(ball.collided);
        EXPECT_EQ(c.Active("Burst").size(), k.burst ? 1u : 0u);
        // A burst takes the ball away within these 8 frames. Without one it stays until its
        // ordinary retirement, which the 50 further frames, 1.93 s in all, are enough to reach.
        c.Step(8);  // 0.27 s
        EXPECT_EQ(ball.gameObject().activeSelf(), !k.burst);
        if (!k.burst) {
            c.Step(50);
            EXPECT_FALSE(ball.gameObject().activeSelf());
        }
    }
}

TEST(BallScript, ABallFiredAtATargetBouncesOffWithABurst) {
    Course c({.launchForce = 300, .extra = [](Scene& s) {
        Box(s, "Block", kTargetTag, {0, kLauncherY, 16}, {2, 2, 0.5f});
    }});
    c.Step();
    c.Touch(Type::PointerDown, kCentre);
    // Lifting the finger at once, before the fire rate allows a second shot, leaves one ball in
    // the air, so BallThrow is the ball that hits the block.
    c.Touch(Type::PointerUp, kCentre);
    eng::Rigidbody* ball = c.bl->BallThrow;
    ASSERT_NE(ball, nullptr);
    for (int i = 0; i < 20 && c.Active("Burst").empty(); ++i) c.Step();
    ASSERT_EQ(c.Active("Burst").size(), 1u);
    EXPECT_NEAR(c.Active("Burst")[0]->transform.position().z, ball->transform().position().z, 0.5f);
    EXPECT_LT(ball->velocity().z, 0.5f) << "the explosion and the wall stop it";
    c.Step(8);
    EXPECT_FALSE(ball->gameObject().activeSelf());
}

TEST(BallScript, ACountedBallCannotFinishAndIsABallAgainWhenReused) {
    Course c;
    c.Step();
    SceneObject* targetObj = c.scene().CreateObject("Counter");
    auto* target = targetObj->AddComponent<TargetManager>();
    // The counter was added after the scene had begun, so it gets a frame of its own before it is
    // used.
    c.Step();
    BallScript& ball = c.Launch();
    target->OnTriggerEnter(ball.gameObject());
    EXPECT_EQ(target->CurrentScore, 1);
    EXPECT_NE(ball.gameObject().tag, kFinishTag);
    c.bl->OnTriggerEnter(ball.gameObject());
    EXPECT_TRUE(c.gm.calls.empty()) << "a counted ball finished the level";
    EXPECT_TRUE(c.bl->canFire || !c.bl->started);
    target->OnTriggerEnter(ball.gameObject());
    EXPECT_EQ(target->CurrentScore, 1) << "counted twice";

    // Off and on again is what happens to a pooled ball between two flights. Being switched on
    // gives it back the ball tag that counting took away, and its rb must still be its own body.
    ball.gameObject().SetActive(false);
    ball.gameObject().SetActive(true);
    EXPECT_EQ(ball.gameObject().tag, kBallTag);
    EXPECT_EQ(ball.rb, ball.gameObject().GetComponent<eng::Rigidbody>());
}

TEST(BallScript, DelayedRemovalsBelongToTheFlightThatAskedForThem) {
    // With one ball and no growth, each Launch must return the same ball, so a timer left over
    // from an earlier flight has the new flight to hit.
    Course c({.pooledAmount = 1, .willGrow = false});
    c.Step();
    auto* target = c.scene().CreateObject("Counter")->AddComponent<TargetManager>();
    c.Step();

    // Counted (removal in 1.3 s), caught under the course at once, fired again.
    BallScript& ball = c.Launch();
    target->OnTriggerEnter(ball.gameObject());
    ball.gameObject().SetActive(false);
    c.Step(3);
    BallScript& again = c.Launch();
    ASSERT_EQ(&again, &ball);
    // The removal asked for at the count falls due 39 frames after it, which is inside this second
    // flight, while 45 frames are too few for the flight to retire by itself.
    c.Step(45);  // 1.5 s after the count
    EXPECT_FALSE(ball.gameObject().destroyed()) << "the old flight's removal hit the new one";
    EXPECT_EQ(c.bl->pooledObjects().copies().size(), 1u);

    // Retired early and fired again: the old flight's 1.8 s retirement leaves it alone.
    ball.gameObject().SetActive(false);
    c.Step(15);
    c.Launch();
    c.Step(45);  // 2 s after the first of these flights, 1.5 s into this one
    EXPECT_TRUE(ball.gameObject().activeSelf());

    // A counted ball that stays in its flight is removed, and the pool forgets it.
    target->CurrentScore = 0;
    ball.gameObject().SetActive(false);
    c.Launch();
    target->OnTriggerEnter(ball.gameObject());
    // At 1.37 s this is after the removal at 1.3 s and before the ordinary retirement at about 1.8
    // s. Retirement only switches a ball off; removal destroys it, so from here on the ball
    // reference must not be used, and only the pool is asked.
    c.Step(41);
    EXPECT_TRUE(c.bl->pooledObjects().copies().empty());
    EXPECT_EQ(c.bl->GetPooledObject(), nullptr);
}

TEST(BallScript, AReusedBallStartsAtRest) {
    Course c({.extra = [](Scene& s) {
        auto* catcher = Box(s, "Catch", "", {0, -10, 40}, {20, 1, 20});
        catcher->GetComponent<eng::BoxCollider>()->isTrigger = true;
        catcher->AddComponent<BotFilter>();
    }});
    c.Step();
    BallScript& ball = c.Launch({0, -8, 40});
    // At 30 units a second the ball drops 1 unit a frame. Its underside is at -8.2 and the top of
    // the volume at -9.5, so it is caught within two frames or so.
    ball.rb->SetVelocity({0, -30, 0});
    for (int i = 0; i < 10 && ball.gameObject().activeSelf(); ++i) c.Step();
    ASSERT_FALSE(ball.gameObject().activeSelf()) << "the catch volume switches it off";
    c.Launch({0, 5, 40});
    // The old fall must be cleared when the ball is switched on again. Left in place, it would
    // carry the ball from 5 to 4 in the single step below.
    EXPECT_EQ(ball.rb->velocity(), Vec3(0.0f));
    c.Step();
    EXPECT_NEAR(ball.transform().position().y, 5, 1e-3f);
}

// ---- the cylinder -------------------------------------------------------------------------

struct CylinderScene {
    // The builder fills owner and slot through this, and InstantiateCm comes after cylinderPref is
    // set because it makes the cylinder from it. One frame is stepped here, so tests meet a
    // cylinder that has already started.
    CylinderScene() {
        engine.RegisterScene("Test", [this](Scene& s) {
            s.System<eng::PhysicsWorld>();
            owner = s.CreateObject("GameManager")->AddComponent<eng::Component>();
            slot.cylinderPref = {"Cylinder", [](Scene& sc, SceneObject* parent) {
                                     SceneObject* o = sc.CreateObject("Cylinder", parent);
                                     o->AddComponent<eng::CylinderCollider>();
                                     auto* rb = o->AddComponent<eng::Rigidbody>();
                                     rb->useGravity = false;
                                     rb->mass = 2;
                                     o->AddComponent<CylinderManager>();
                                     return o;
                                 }};
            slot.InstantiateCm(s);
        });
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
        engine.StepFrame();
    }
    int Cylinders() {
        int n = 0;
        // Leaves out cylinders that are destroyed but still listed, so a swap in progress does not
        // count as two.
        for (auto& o : engine.activeScene()->objects()) n += o->name == "Cylinder" && !o->destroyed();
        return n;
    }
    eng::Engine engine;
    eng::Component* owner = nullptr;
    CylinderSlot slot;
};

TEST(Cylinder, AThrowIsAnImpulseAndOnlyATargetBlowsItUp) {
    CylinderScene w;
    ASSERT_NE(w.slot.cm, nullptr);
    EXPECT_EQ(w.slot.Cylinder->transform.localPosition, Vec3(0, 0.2f, 12));
    w.slot.cm->LaunchBall({0, 0, 1});
    // The impulse shows in the velocity only after a physics step, so a frame is stepped before it
    // is read.
    w.engine.StepFrame();
    EXPECT_NEAR(w.slot.cm->rbody->velocity().z, 250, 1) << "500 over a mass of 2";

    Journal logged;
    auto previous = eng::Log::SetSink([&](eng::LogLevel, std::string_view l) { logged.emplace_back(l); });
    SceneObject* target = Box(*w.engine.activeScene(), "T", kTargetTag, {0, -20, 0}, Vec3(1));
    w.slot.cm->OnCollisionEnter(*target);
    w.slot.cm->OnCollisionEnter(*target);
    // The sink writes into the local journal by reference, so the previous one has to be put back
    // before the test ends.
    eng::Log::SetSink(previous);
    EXPECT_EQ(logged, Journal{"boom"}) << "the first contact only";
}

// A release asks for a replacement two seconds later, and a newer release takes the place of one
// still waiting. The first would fall due 30 frames into the loop below, yet the same cylinder
// must still be there after 33. The swap comes 60 frames after the second release.
TEST(Cylinder, ReleasesInQuickSuccessionLeaveOneCylinderAndOneReplacement) {
    CylinderScene w;
    SceneObject* first = w.slot.Cylinder;
    w.slot.ReplaceLater(*w.owner);
    for (int i = 0; i < 30; ++i) w.engine.StepFrame();
    w.slot.ReplaceLater(*w.owner);  // a second release a second later
    for (int i = 0; i < 33; ++i) {
        w.engine.StepFrame();
        EXPECT_EQ(w.Cylinders(), 1);
    }
    EXPECT_EQ(w.slot.Cylinder, first) << "the second throw gets its full two seconds";
    for (int i = 0; i < 30; ++i) w.engine.StepFrame();
    // The first cylinder is gone by now, so its pointer is only compared and never followed.
    EXPECT_NE(w.slot.Cylinder, first);
    EXPECT_EQ(w.Cylinders(), 1);
    for (int i = 0; i < 90; ++i) w.engine.StepFrame();
    EXPECT_EQ(w.Cylinders(), 1) << "no replacement was left queued";
}

}  // namespace
