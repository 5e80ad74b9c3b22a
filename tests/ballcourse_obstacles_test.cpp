// The course's obstacles in small hand-built scenes: glide, slide and waypoint movers and
// their ends, trap volumes, spinners, the counting target's goal and counting, the catch
// volume, and objects that remove or switch themselves off.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallScript.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/CourseObstacles.h"
#include "game/ballcourse/PingPongMove.h"
#include "game/ballcourse/TargetManager.h"

namespace {

using namespace ballcourse;
using eng::Scene;
using eng::SceneObject;
using eng::Vec3;

// The constructor registers one scene and loads it at once, so the build callback has already run
// when it returns. Tests rely on this: they capture a pointer by reference, fill it in the
// callback and use it straight after the World is declared.
struct World {
    explicit World(std::function<void(Scene&)> build, std::uint64_t seed = 1) : engine(eng::EngineConfig{.seed = seed}) {
        // The callback is captured by value because the engine keeps it after the constructor's
        // parameter is gone.
        engine.RegisterScene("Test", [build](Scene& s) {
            s.System<eng::PhysicsWorld>();
            build(s);
        });
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
    }
    Scene& scene() { return *engine.activeScene(); }
    // The name must exist, since the result is dereferenced unchecked. For an object that may have
    // been removed, ask FindAny and compare with nullptr instead.
    SceneObject& Obj(const std::string& name) { return *scene().FindAny(name); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    eng::Engine engine;
};

// A mover inside a chunk, so that local and world places differ.
PingPongMove* Mover(Scene& s, Vec3 at, float minX, float maxX) {
    SceneObject* chunk = s.CreateObject("Chunk");
    // The chunk's z of 30 puts a mover with local z 2 at world z 32, so a mover that mixed the two
    // spaces would fail the tests on its local place.
    chunk->transform.localPosition = {0, 0, 30};
    SceneObject* o = s.CreateObject("Mover", chunk);
    o->transform.localPosition = at;
    auto* m = o->AddComponent<PingPongMove>();
    m->minX = minX;
    m->maxX = maxX;
    return m;
}

// ---- movers -------------------------------------------------------------------------------

TEST(PingPongMove, AGlideHeadsForMaxFirstAndTurnsWithinATenthOfEachEnd) {
    PingPongMove* m = nullptr;
    World w([&](Scene& s) { m = Mover(s, {0, 1, 2}, -2, 2); });
    m->moving = true;
    float lo = 0, hi = 0;
    // Ten seconds at 30 frames a second. The run has to be long enough to reach both ends, because
    // lo and hi start at the mover's own x of 0 and would stay there for an end not visited.
    for (int f = 0; f < 300; ++f) {
        w.Step();
        const float x = m->transform().localPosition.x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // With bounds of -2 and 2 the glide may turn up to 0.1 short, so its peak must lie between 1.9
    // and 2. The extra 1e-4 on the far side only absorbs float rounding.
    EXPECT_GE(hi, 1.9f);
    EXPECT_LE(hi, 2.0f + 1e-4f) << "a glide never passes its end";
    EXPECT_LE(lo, -1.9f);
    EXPECT_GE(lo, -2.0f - 1e-4f);
    EXPECT_EQ(m->transform().localPosition.y, 1);
    EXPECT_EQ(m->transform().localPosition.z, 2);

    // It went up first: a fresh one a few frames in has risen.
    PingPongMove* n = nullptr;
    // A second world is needed because lo and hi tell how far the first mover went, not which end
    // came first. From x 0, a mover that made for the minimum would be negative after five frames.
    World v([&](Scene& s) { n = Mover(s, {0, 1, 2}, -2, 2); });
    n->moving = true;
    v.Step(5);
    EXPECT_GT(n->transform().localPosition.x, 0.2f);
}

TEST(PingPongMove, LeavingATrapFreezesItWhereItIsAndKeepsItsSpring) {
    PingPongMove* m = nullptr;
    TrapTrigger* trap = nullptr;
    World w([&](Scene& s) {
        m = Mover(s, {0, 1, 2}, -2, 2);
        trap = s.CreateObject("Trap")->AddComponent<TrapTrigger>();
        // The null entry stands for an empty slot in the list: both entering and leaving must step
        // over it and still handle the mover.
        trap->traps = {m, nullptr};
        s.CreateObject("Launcher")->tag = kPlayerTag;
        s.CreateObject("Ball")->tag = kBallTag;
    });
    w.Step();
    // The trigger callbacks are called directly, so neither the trap nor the visitors need
    // colliders; only the visitor's tag decides.
    trap->OnTriggerEnter(w.Obj("Ball"));
    EXPECT_FALSE(m->moving) << "only the launcher springs a trap";
    trap->OnTriggerEnter(w.Obj("Launcher"));
    EXPECT_TRUE(m->moving);
    // Six frames of gliding give the spring a speed, so there is something to keep when the trap
    // is left.
    w.Step(6);
    trap->OnTriggerExit(w.Obj("Ball"));
    EXPECT_TRUE(m->moving);
    trap->OnTriggerExit(w.Obj("Launcher"));
    EXPECT_FALSE(m->moving);
    const Vec3 at = m->transform().localPosition;
    const Vec3 spring = m->velocity();
    w.Step(10);
    EXPECT_EQ(m->transform().localPosition, at);
    EXPECT_EQ(m->velocity(), spring);
    // Guards the comparison above: had the spring been zeroed on leaving, the two velocities would
    // be equal as well.
    EXPECT_GT(spring.x, 0);
}

TEST(PingPongMove, NoMoveReMoveAndMove) {
    PingPongMove* m = nullptr;
    World w([&](Scene& s) { m = Mover(s, {0, 1, 2}, -2, 2); });
    w.Step();
    m->ReMove();
    // The delay of 0.3 s is nine frames. After eight the mover must still wait and after ten it
    // must move, which leaves one frame of slack on each side.
    w.Step(8);
    EXPECT_FALSE(m->moving);
    w.Step(2);
    EXPECT_TRUE(m->moving) << "0.3 s after ReMove";
    m->ReMove();
    m->NoMove();
    // Fifteen frames run well past the nine after which the pending Move would have switched the
    // mover on again.
    w.Step(15);
    EXPECT_FALSE(m->moving) << "NoMove cancels the pending Move";
}

TEST(PingPongMove, AWaypointMoverRunsItsPathBothWaysAndNeverSlides) {
    PingPongMove* m = nullptr;
    World w([&](Scene& s) {
        m = Mover(s, {0, 0, 0}, -2, 2);
        // Both modes are switched on deliberately: the waypoints must win, which the loop checks
        // by asking that the slide routine is not running.
        m->sliding = true;
        m->wayPointer = true;
        const Vec3 points[] = {{0, 0, 0}, {1.5f, 1, 0}, {-1.5f, 2, 0}};
        for (int i = 0; i < 3; ++i) {
            SceneObject* p = s.CreateObject("Point" + std::to_string(i));
            // The points are created at the scene root while the mover hangs in the chunk, so the
            // chunk's z of 30 is added by hand to bring them into the mover's plane.
            p->transform.localPosition = points[i] + Vec3(0, 0, 30);
            m->wayPoints.push_back(&p->transform);
        }
        m->moving = true;
    });
    // Starts with point 0, the first target, since the loop records changes only. lastSide
    // likewise starts at the side the mover begins with; a wrong start value would add a false
    // visit on the first frame.
    std::vector<int> visits{0};
    bool lastSide = false;
    for (int f = 0; f < 900 && visits.size() < 8; ++f) {
        w.Step();
        EXPECT_FALSE(m->IsRoutineRunning("Slided"));
        // A new target, or the end targeted again after a turn.
        if (m->nextTarget() != visits.back() || m->slideSide() != lastSide) visits.push_back(m->nextTarget());
        lastSide = m->slideSide();
        const float x = m->transform().localPosition.x;
        // The points reach x 1.5 and the slide bounds are 2, so anything beyond 1.6 can only come
        // from slide movement.
        EXPECT_TRUE(x > -1.6f && x < 1.6f) << "snapped to a slide end at " << x;
    }
    // Targets 0, 1, 2 on the way out, then 2 again as the side flips, 1 and 0 on the way back, 0
    // again at the second flip, and 1 as the next round begins.
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m->speed, 0.35f);
}

TEST(PingPongMove, ASlideStepsByEightHundredthsAndLandsOnItsEnds) {
    struct Case {
        bool vertical;
        Vec3 start;
    } cases[] = {{false, {0, 1, 2}}, {true, {1.5f, 0, 2}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.vertical ? "vertical" : "horizontal");
        PingPongMove* m = nullptr;
        World w([&](Scene& s) {
            m = Mover(s, k.start, -2, 2);
            m->sliding = true;
            m->slidingY = k.vertical;
        });
        // The vertical slide uses minX and maxX as its limits on y, so one check serves both cases
        // once the axis is chosen.
        const int axis = k.vertical ? 1 : 0;
        std::vector<float> ends;
        float prev = k.start[axis];
        w.Step();
        EXPECT_FLOAT_EQ(m->speed, 0.08f);
        for (int f = 0; f < 200; ++f) {
            const Vec3 p = m->transform().localPosition;
            const float step = std::abs(p[axis] - prev);
            // A frame may show no movement (a rest), a full step of 0.08, or a step of another
            // length if it ends exactly on a bound.
            EXPECT_TRUE(step < 1e-6f || std::abs(step - 0.08f) < 1e-4f || std::abs(p[axis]) == 2) << step;
            // The exact comparison with 2 works because the slide lands on the bound itself.
            // Frames spent resting there count as one visit, since an end is added only when it
            // differs from the last.
            if (std::abs(p[axis]) == 2 && (ends.empty() || ends.back() != p[axis])) ends.push_back(p[axis]);
            // The other axes stay where the chunk put them.
            EXPECT_EQ(p[1 - axis], k.start[1 - axis]);
            EXPECT_EQ(p.z, 2);
            prev = p[axis];
            w.Step();
        }
        // From 0 the first end takes 25 steps of 0.08 and each full crossing of 4 units takes 50,
        // so four ends need 175 frames. The 200 frames leave 25 for rests, and a fifth end would
        // need 225.
        EXPECT_EQ(ends, (std::vector<float>{2, -2, 2, -2}));
    }
}

TEST(Rotator, TurnsOneAndAHalfDegreesAFrame) {
    World w([](Scene& s) {
        SceneObject* o = s.CreateObject("Spinner");
        // The starting tilt makes the spinner's own z axis differ from the world's, so a turn
        // about the wrong one shows up.
        o->transform.localRotation = eng::EulerDegrees(90, 0, 0);
        o->AddComponent<rotator>();
    });
    w.Step(30);
    // Thirty frames of 1.5 degrees make 45. The turn is multiplied on the right, which applies it
    // about the object's own axis.
    const eng::Quat expected = eng::EulerDegrees(90, 0, 0) * glm::angleAxis(glm::radians(45.0f), Vec3(0, 0, 1));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(w.Obj("Spinner").transform.localRotation, expected)), 1, 1e-5f);
}

// ---- the counting target --------------------------------------------------------------------

TEST(TargetManager, GoalsBySizeOfTheDraw) {
    // The rows sit on both sides of each limit: 0.329 still gives 5 while 0.33 gives 10, and 0.659
    // gives 10 while 0.66 gives 15. The fill is one over the score, so a bar is full when the goal
    // is met: 5 times 0.2, or 15 times 0.0667.
    struct Case {
        float v;
        int score;
        float fill;
        float scale;
    } cases[] = {{0, 5, 0.2f, 0.75f},    {0.329f, 5, 0.2f, 0.75f}, {0.33f, 10, 0.1f, 1},
                 {0.659f, 10, 0.1f, 1}, {0.66f, 15, 0.0667f, 1.25f}, {1, 15, 0.0667f, 1.25f}};
    for (const auto& c : cases) {
        const TargetGoal g = GoalFor(c.v);
        EXPECT_EQ(g.score, c.score) << c.v;
        EXPECT_FLOAT_EQ(g.fillAdd, c.fill) << c.v;
        EXPECT_FLOAT_EQ(g.scale, c.scale) << c.v;
    }
}

// A target in an offset chunk with three empty bars, and eight balls for the tests to hand to it.
// The constructor steps one frame, so the goal is already drawn when a test reads or overwrites
// it.
struct Counter {
    explicit Counter(std::uint64_t seed = 1) : w([this](Scene& s) {
            SceneObject* chunk = s.CreateObject("Chunk");
            chunk->transform.localPosition = {0, 0, 60};
            SceneObject* o = s.CreateObject("Counter", chunk);
            o->transform.localPosition = {2.5f, 0.5f, -4};
            target = o->AddComponent<TargetManager>();
            for (int i = 0; i < 3; ++i) {
                auto* img = s.CreateObject("Bar" + std::to_string(i))->AddComponent<eng::Image>();
                img->fillAmount = 0;
                target->FillBars.push_back(img);
            }
            target->fillSprs = {"small", "smallFrame", "large", "largeFrame"};
            for (int i = 0; i < 8; ++i) {
                SceneObject* b = s.CreateObject("Ball" + std::to_string(i));
                b->tag = kBallTag;
                b->AddComponent<eng::SphereCollider>();
                // Without gravity the balls stay put while a test steps frames, so they are
                // counted only when it calls the trigger itself.
                b->AddComponent<eng::Rigidbody>()->useGravity = false;
                b->AddComponent<BallScript>();
                balls.push_back(b);
            }
        }, seed) {
        w.Step();
    }
    // Asked by name: a removed ball is freed at the end of its frame, so its pointer is gone too.
    bool Removed(int i) { return w.scene().FindAny("Ball" + std::to_string(i)) == nullptr; }
    // target and balls must stay declared before w. Members are initialised in this order, and
    // building w runs the lambda that fills both; if w came first, it would write to them before
    // they were initialised.
    TargetManager* target = nullptr;
    std::vector<SceneObject*> balls;
    World w;
};

TEST(TargetManager, TheGoalSizesTheTargetButKeepsItsPlace) {
    std::set<int> seen;
    // The goal is drawn at random, so seeds are tried until all three sizes have turned up, with
    // 59 as the limit.
    for (std::uint64_t seed = 1; seed < 60 && seen.size() < 3; ++seed) {
        Counter c(seed);
        seen.insert(c.target->TargetScore);
        const Vec3 p = c.target->transform().localPosition;
        EXPECT_EQ(p.x, 2.5f);
        EXPECT_EQ(p.z, -4);
        EXPECT_EQ(c.target->CurrentScore, 0);
        switch (c.target->TargetScore) {
            case 5:
                // The target was placed at y 0.5. The small and large sizes move it to a height of
                // their own, while x and z stay as the scene set them.
                EXPECT_EQ(p.y, 0.3f);
                EXPECT_EQ(c.target->transform().localScale, Vec3(0.75f));
                EXPECT_EQ(c.target->FillBars[2]->sprite, "smallFrame");
                break;
            case 10:
                EXPECT_EQ(p.y, 0.5f);
                EXPECT_EQ(c.target->FillBars[0]->sprite, "");
                break;
            case 15:
                EXPECT_EQ(p.y, 0.275f);
                EXPECT_EQ(c.target->FillBars[1]->sprite, "large");
                break;
            default:
                ADD_FAILURE() << c.target->TargetScore;
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(TargetManager, CountsToItsGoalThenTurnsRedThenStopsCounting) {
    Counter c;
    // Replaces the drawn goal so the test does not depend on the seed. fillAdd has to change with
    // it, as five balls at 0.2 fill the bar.
    c.target->TargetScore = 5;
    c.target->fillAdd = 0.2f;
    eng::Image& bar = *c.target->FillBars[0];
    for (int i = 0; i < 4; ++i) c.target->OnTriggerEnter(*c.balls[i]);
    EXPECT_NEAR(bar.fillAmount, 0.8f, 1e-5f);
    EXPECT_NE(bar.color, eng::Color(0, 1, 0, 1));
    c.target->OnTriggerEnter(*c.balls[0]);
    EXPECT_EQ(c.target->CurrentScore, 4) << "a ball is counted once";
    c.target->OnTriggerEnter(*c.balls[4]);
    EXPECT_EQ(bar.color, eng::Color(0, 1, 0, 1));
    EXPECT_TRUE(c.target->TargetCh);
    c.w.Step(15);
    c.target->OnTriggerEnter(*c.balls[5]);
    EXPECT_EQ(bar.color, eng::Color(1, 0, 0, 1)) << "a sixth inside the second";
    EXPECT_EQ(c.target->CurrentScore, 6);
    // Together with the 15 frames before, this is 31 since the goal was met, just over the one
    // second in which further balls still count. The seventh ball is then ignored: score and tag
    // both stay.
    c.w.Step(16);
    EXPECT_TRUE(c.target->changin);
    c.target->OnTriggerEnter(*c.balls[6]);
    EXPECT_EQ(c.target->CurrentScore, 6);
    EXPECT_EQ(c.balls[6]->tag, kBallTag);

    // Removals: the first four 1.3 s after their count, the fifth and sixth 0.9 s after.
    c.w.Step(30);
    // 61 frames have passed since the first five counts, beyond both 39 (1.3 s) and 27 (0.9 s).
    // The sixth was counted 15 frames later and is due at 42. Ball 6 was not counted and has to
    // remain.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.Removed(i), i < 6) << i;
}

TEST(TargetManager, RemovalTimesFollowTheCount) {
    Counter c;
    c.target->TargetScore = 2;
    c.target->OnTriggerEnter(*c.balls[0]);  // below the goal: 1.3 s
    c.target->OnTriggerEnter(*c.balls[1]);  // the goal: 0.9 s
    // 28 frames lie between the two delays of 27 and 39, so the ball counted second goes first.
    // Twelve more make 40 and take the other.
    c.w.Step(28);
    EXPECT_TRUE(c.Removed(1));
    EXPECT_FALSE(c.Removed(0));
    c.w.Step(12);
    EXPECT_TRUE(c.Removed(0));
}

// ---- catch volume and self-removal ----------------------------------------------------------

TEST(BotFilter, SwitchesOffWhatFallsIn) {
    World w([](Scene& s) {
        SceneObject* net = s.CreateObject("Net");
        net->transform.localPosition = {0, -5, 0};
        auto* box = net->AddComponent<eng::BoxCollider>();
        box->size = {10, 1, 10};
        box->isTrigger = true;
        net->AddComponent<BotFilter>();
        SceneObject* b = s.CreateObject("Ball");
        b->AddComponent<eng::SphereCollider>()->radius = 0.2f;
        b->AddComponent<eng::Rigidbody>();
    });
    // The ball is switched off, not removed, so it can still be looked up by name in the loop and
    // after it.
    for (int i = 0; i < 60 && w.Obj("Ball").activeSelf(); ++i) w.Step();
    EXPECT_FALSE(w.Obj("Ball").activeSelf());
    // The net's top is at -4.5 and the ball's radius is 0.2, so contact comes near -4.3. A height
    // below -3.5 shows that the ball fell there before it was switched off.
    EXPECT_LT(w.Obj("Ball").transform.position().y, -3.5f);
}

TEST(SelfRemoval, DestroyThisAfterHalfASecondAndDestroyThis1AfterEachFullSecond) {
    World w([](Scene& s) {
        s.CreateObject("Once")->AddComponent<DestroyThis>();
        s.CreateObject("Burst")->AddComponent<DestroyThis1>();
    });
    // Half a second is 15 frames: the object must be there after 14 and gone after 16.
    w.Step(14);
    EXPECT_FALSE(w.Obj("Once").destroyed());
    w.Step(2);
    EXPECT_EQ(w.scene().FindAny("Once"), nullptr);

    // Switched off by hand and on again: the new showing gets its whole second.
    SceneObject& burst = w.Obj("Burst");
    EXPECT_TRUE(burst.activeSelf());
    burst.SetActive(false);
    w.Step(12);
    burst.SetActive(true);
    // The first showing had used 16 frames. A timer that merely carried on would switch the object
    // off 14 frames into the new showing; still being on after 25 shows that the count began
    // again. The last six make 31, past the full second.
    w.Step(25);
    EXPECT_TRUE(burst.activeSelf());
    w.Step(6);
    EXPECT_FALSE(burst.activeSelf());
}

}  // namespace
