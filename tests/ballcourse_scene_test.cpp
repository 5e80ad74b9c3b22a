// The course scene as a player meets it, on a small fixed course: the wait for the first
// touch, firing and steering, a crash and its panel, a finish and the stored keys, retry, the
// next level, the skip that spends diamonds, a generated course and its rebuild, the way home.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallCourseLooks.h"
#include "game/ballcourse/BallCourseScene.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/FollowPlayer.h"
#include "game/ballcourse/GameManager.h"
#include "game/common/PrefKeys.h"
#include "game/ballcourse/BallCourseKeys.h"
#include "platform/InputEvent.h"
#include "support/SceneHarness.h"

namespace {

using namespace ballcourse;
using eng::SceneObject;
using eng::Vec3;

constexpr const char* kFixture = "CourseFixture";

SceneObject* Volume(eng::Scene& s, const std::string& name, SceneObject* parent, const char* tag, Vec3 at, Vec3 size,
                    bool trigger) {
    SceneObject* o = s.CreateObject(name, parent);
    o->tag = tag;
    o->transform.localPosition = at;
    // The size goes into the scale, so the visible mesh and the collider grow together.
    o->transform.localScale = size;
    o->AddComponent<eng::MeshRenderer>();
    o->AddComponent<eng::BoxCollider>()->isTrigger = trigger;
    return o;
}

// Level 0: a black wall across the middle lane, the finish at z 30. Other levels: an open
// road to a finish at z 20. Chunks are empty markers named after their place in the lists.
std::shared_ptr<const CourseContent> FixtureContent() {
    auto c = std::make_shared<CourseContent>();
    for (int i = 0; i < kHandMadeLevels; ++i)
        c->levels.push_back({"Level" + std::to_string(i), [i](eng::Scene& s, SceneObject* parent) {
                                 SceneObject* root = s.CreateObject("Level" + std::to_string(i), parent);
                                 // The wall covers x from -1 to 1 at z 12. It stops a launcher
                                 // held in the middle, while one steered two units aside gets
                                 // past.
                                 if (i == 0) Volume(s, "Wall", root, kBlackTag, {0, 0.5f, 12}, {2, 1, 0.5f}, false);
                                 Volume(s, "Finish", root, kFinishTag, {0, 1, i == 0 ? 30.0f : 20.0f}, {9, 3, 1}, true);
                                 return root;
                             }});
    auto chunks = [](const std::string& tier, int n) {
        std::vector<eng::ObjectTemplate> list;
        for (int i = 0; i < n; ++i) {
            const std::string name = tier + "-" + std::to_string(i);
            // The name is captured by value, since the builder runs long after the loop's string
            // is gone. The names, such as T1-0, let a test read back which pieces were chosen.
            list.push_back({name, [name](eng::Scene& s, SceneObject* parent) { return s.CreateObject(name, parent); }});
        }
        return list;
    };
    c->CTier1 = chunks("T1", 11);
    c->CTier2 = chunks("T2", 9);
    c->CTier3 = chunks("T3", 4);
    c->Blacks = chunks("B", 3);
    c->finishLine = {"FinishLine", [](eng::Scene& s, SceneObject* parent) {
                         return Volume(s, "FinishLine", parent, kFinishTag, {0, 0, 0}, {9, 1, 3}, true);
                     }};
    c->diaP = {"Diamond", [](eng::Scene& s, SceneObject* parent) {
                   return Volume(s, "Diamond", parent, kDiamondTag, {0, 0.5f, 0}, {0.6f, 0.6f, 0.6f}, true);
               }};
    return c;
}

// Loads the fixture over the harness's own scene and steps one frame, so the panels and texts are
// set before a test reads them. The looks are registered before the scene is built.
struct Course : SceneHarness {
    explicit Course(std::vector<std::pair<std::string, int>> stored = {}) : SceneHarness("EngineTest", 3, std::move(stored)) {
        RegisterBallCourseLooks(engine.content());
        engine.RegisterScene(kFixture, [c = FixtureContent()](eng::Scene& s) { BuildBallCourseScene(s, c); });
        engine.LoadSceneNow(kFixture);
        Step();
    }
    // Looked up on each call instead of being stored, because a retry or the next level replaces
    // the scene and its components. The object must exist, as the result is not checked.
    BallLauncher& bl() { return *Comp<BallLauncher>("Launcher"); }
    GameManager& gm() { return *Comp<GameManager>("GameManager"); }
    // A missing object and a hidden one both give false, and an object under a hidden parent
    // counts as hidden.
    bool Shown(const char* name) {
        SceneObject* o = Obj(name);
        return o && o->activeInHierarchy();
    }
    // A finger on the lower middle of the screen, then slid by dx of the screen's width.
    void Press() { engine.QueueEvent({plat::InputEvent::Type::PointerDown, 0, x_ = 270, 300}); }
    // x_ remembers where the finger is, so slides add up and Release lifts it at the same place.
    // These calls only queue events: a Step has to follow before the game sees them.
    void Slide(float dx) {
        x_ += dx * engine.input().screenWidth;
        engine.QueueEvent({plat::InputEvent::Type::PointerMove, 0, x_, 300});
    }
    void Release() { engine.QueueEvent({plat::InputEvent::Type::PointerUp, 0, x_, 300}); }
    eng::Scene* scene() { return engine.activeScene(); }

private:
    float x_ = 270;
};

TEST(BallCourseScene, WaitsForTheFirstTouchThenRunsFiresAndCrashesIntoTheWall) {
    Course h;
    EXPECT_EQ(h.TextOf("StageTxt"), "STAGE 1");
    EXPECT_TRUE(h.Shown("StartPanel"));
    EXPECT_TRUE(h.Shown("TutoPanel"));
    EXPECT_FALSE(h.Shown("ProgressSlider"));
    // Taken before the thirty idle frames and compared exactly, so even a tiny drift would fail.
    const float z0 = h.bl().PTp->position().z;
    h.Step(30);
    EXPECT_EQ(h.bl().PTp->position().z, z0) << "nothing moves before the first touch";

    h.Press();
    h.Step();
    EXPECT_TRUE(h.bl().started);
    EXPECT_FALSE(h.Shown("StartPanel"));
    EXPECT_FALSE(h.Shown("TutoPanel"));
    EXPECT_TRUE(h.Shown("ProgressSlider"));
    ASSERT_NE(h.bl().BallThrow, nullptr) << "the first ball leaves with the first touch";
    EXPECT_TRUE(h.Comp<eng::ParticleEmitter>("Launcher")->isPlaying()) << "the trail starts with play";

    // Held in the middle lane, the launcher runs into the black wall.
    ASSERT_TRUE(h.StepUntil([&] { return h.Shown("GOPanel"); }, 5));
    EXPECT_FALSE(h.Shown("Launcher"));
    EXPECT_TRUE(h.Comp<FollowPlayer>("Main Camera")->isShakeRunning);
    // The panel is shown first and then fades in; the test waits for full alpha before it goes on
    // to the retry.
    ASSERT_TRUE(h.StepUntil([&] { return h.Comp<eng::FadePanel>("GOPanel")->alpha >= 1; }, 1));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::LastLevel), 0);

    // A retry builds the same level and plays at once.
    h.Release();
    h.Step();
    h.Tap("Reload");
    h.Step(2);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Restart), kRestartBuilt);
    EXPECT_TRUE(h.bl().started);
    EXPECT_FALSE(h.Shown("StartPanel"));
    // The wall exists only on level 0, so finding it shows that the same level was built again.
    EXPECT_NE(h.Obj("Wall"), nullptr);
}

// A retry or PLAY NOW starts the run without a touch: the player gets the hint and a count
// before the launcher moves, and a finger put down meanwhile neither starts nor steers it.
TEST(BallCourseScene, ARunStartedWithoutATouchCountsInUnderTheHintFirst) {
    for (const char* control : {"Reload", "NextLevel"}) {
        Course h;
        if (std::string(control) == "NextLevel") {
            // The end of a run is called directly instead of being played. The finish gets two
            // seconds because its panel comes up later than the one after a crash.
            h.gm().GameFinishCheck();
            h.StepSeconds(2);
        } else {
            h.gm().GameOverCheck();
            h.StepSeconds(1);
        }
        h.Tap(control);
        h.Step(2);
        const float z0 = h.bl().PTp->position().z;
        std::vector<std::string> counted;
        // Finger down and slid during the count on purpose. A fifth of the screen would normally
        // move the launcher two units, so any steering would be seen in the checks below.
        h.Press();
        h.Slide(0.2f);
        // Stops a little short of the end. For a count of three seconds that is 86 frames, and
        // with the two already stepped after the tap it makes 88 of 90.
        for (int frame = 0; frame < kCountInSeconds * 30 - 4; ++frame) {
            h.Step();
            ASSERT_TRUE(h.Shown("TutoPanel")) << control << " frame " << frame;
            ASSERT_TRUE(h.Shown("CountTxt")) << control << " frame " << frame;
            // Adds a text only when it changes, so the many frames that show the same number give
            // one entry.
            if (counted.empty() || counted.back() != h.TextOf("CountTxt")) counted.push_back(h.TextOf("CountTxt"));
        }
        EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"})) << control;
        // Expects x 0 and the old z. The height is compared with itself, so it plays no part.
        EXPECT_EQ(h.bl().PTp->position(), Vec3(0, h.bl().PTp->position().y, z0)) << control << ": held still";
        EXPECT_EQ(h.bl().BallThrow, nullptr) << control << ": nothing fired";
        // Half a second covers the few frames left of the count and some of the run after it. The
        // finger is still down, so firing must begin without a new touch.
        h.StepSeconds(0.5);
        EXPECT_FALSE(h.Shown("TutoPanel")) << control;
        EXPECT_FALSE(h.Shown("CountTxt")) << control;
        EXPECT_GT(h.bl().PTp->position().z, z0) << control << ": running after the count";
        EXPECT_NE(h.bl().BallThrow, nullptr) << control << ": the held finger fires";
    }
}

TEST(BallCourseScene, SteeringPastTheWallFinishesAndTheNextLevelWaits) {
    Course h;
    h.Press();
    h.Step(2);
    h.Slide(0.2f);  // a fifth of the screen: two units to the right
    h.Step();
    // The full screen width is worth ten units of road, so 0.2 of it gives 2, enough to clear a
    // wall that ends at x 1.
    EXPECT_NEAR(h.bl().PTp->position().x, 2.0f, 0.01f);
    eng::Slider* bar = h.Comp<eng::Slider>("ProgressSlider");
    h.Step(30);
    EXPECT_GT(bar->value(), 0);
    // The level number rises as soon as the finish is crossed. The stored keys and the end effect
    // are checked at that moment, while the panel is still to come.
    ASSERT_TRUE(h.StepUntil([&] { return h.gm().currLevel == 1; }, 6));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::LastLevel), 1);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Restart), kRestartNext);
    EXPECT_FLOAT_EQ(h.bl().speed, 15);
    EXPECT_TRUE(h.Shown("LvlEndPart"));
    EXPECT_FALSE(h.Shown("FinishPanel"));
    ASSERT_TRUE(h.StepUntil([&] { return h.Shown("FinishPanel"); }, 1.3));

    h.Release();
    h.Step();
    h.Tap("ReloadNext");
    h.Step(2);
    EXPECT_EQ(h.TextOf("StageTxt"), "STAGE 2");
    EXPECT_EQ(h.Obj("Wall"), nullptr);
    EXPECT_TRUE(h.Shown("StartPanel"));
    // Unlike a retry, going on to the next level after a finish waits for the first touch again.
    EXPECT_FALSE(h.bl().started);
}

TEST(BallCourseScene, ASkipSpendsFiveDiamondsOrOnlyShakes) {
    // One amount on each side of the cost of five: 4 is refused and stays 4, while 7 pays and
    // leaves 2.
    for (int owned : {4, 7}) {
        Course h({{PrefKeys::DiaCount, owned}});
        EXPECT_EQ(h.TextOf("diaCountTxt"), std::to_string(owned));
        h.Press();
        ASSERT_TRUE(h.StepUntil([&] { return h.Shown("GOPanel"); }, 5));
        h.Release();
        h.StepSeconds(0.5);
        // Used only for the refused skip, where the same scene must still be there. A paid skip is
        // recognised by the level and its title instead.
        eng::Scene* before = h.scene();
        EXPECT_FALSE(h.Shown("SkipShortTxt")) << "nothing said before the skip";
        h.Tap("SkipLvl");
        h.Step(2);
        if (owned < kSkipCost) {
            EXPECT_EQ(h.scene(), before);
            EXPECT_TRUE(h.Comp<FollowPlayer>("Main Camera")->isShakeRunning);
            EXPECT_TRUE(h.Shown("SkipShortTxt")) << "a refused skip says why";
            EXPECT_EQ(h.TextOf("SkipShortTxt"), "not enough diamonds: 5 needed");
            EXPECT_EQ(h.prefs.GetInt(PrefKeys::LastLevel), 0);
        } else {
            EXPECT_EQ(h.prefs.GetInt(PrefKeys::DiaCount), owned - kSkipCost);
            EXPECT_EQ(h.prefs.GetInt(PrefKeys::LastLevel), 1);
            EXPECT_EQ(h.TextOf("StageTxt"), "STAGE 2");
        }
    }
}

TEST(BallCourseScene, AGeneratedCourseIsRebuiltChunkForChunkOnARetry) {
    // Level 17 lies beyond the hand-made ones, so the course is put together from the chunk lists.
    Course h({{PrefKeys::LastLevel, 17}});
    auto chunkNames = [&] {
        std::vector<std::pair<std::string, float>> out;
        // Keeps root objects whose names have the fixture's form, such as T1-3 or B-0. The dash
        // rules out other names that begin with T, and destroyed objects are passed over so that
        // leftovers of an old course do not count.
        for (auto& o : h.scene()->objects())
            if (!o->destroyed() && !o->parent() && (o->name.starts_with("T") || o->name.starts_with("B-")) &&
                o->name.find('-') != std::string::npos)
                out.emplace_back(o->name, o->transform.position().z);
        return out;
    };
    const auto first = chunkNames();
    ASSERT_GE(first.size(), 4u);
    // The end stands at 155 for five or more pieces with the ez key at 0, and at 128 otherwise.
    // Both inputs are read back because the course is drawn at random.
    EXPECT_FLOAT_EQ(h.gm().LvlEnd->position().z, first.size() >= 5 && h.prefs.GetInt(PrefKeys::ez) == 0 ? 155 : 128);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::Restart), kRestartBuilt);
    h.Press();
    h.Step();
    h.Release();
    h.Step();
    h.gm().Reload();
    h.Step(2);
    // Names, places along the road and order must all match, so a newly drawn course would not do.
    EXPECT_EQ(chunkNames(), first);
}

TEST(BallCourseScene, TheBackKeyAndTheHomeControlLeadToTheBlockPuzzle) {
    {
        // The inner scope ends the first course before the second is built.
        Course h;
        h.Back();
        h.Step();
        EXPECT_EQ(h.engine.activeSceneName(), kCourseHomeScene);
    }
    Course h;
    h.Tap("Home");
    h.Step();
    EXPECT_EQ(h.engine.activeSceneName(), kCourseHomeScene);
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::LastLevel), 0) << "leaving keeps the level";

    // The crash and the finish panels each have a way home of their own.
    for (bool crashed : {true, false}) {
        Course c;
        if (crashed) c.gm().GameOverCheck();
        else c.gm().GameFinishCheck();
        c.StepSeconds(2);
        // Read after the end of the run, because a finish has already raised the level by then.
        // The check is that going home does not change it further.
        const int level = c.prefs.GetInt(PrefKeys::LastLevel);
        c.Tap(crashed ? "GOHome" : "FinishHome");
        c.Step();
        EXPECT_EQ(c.engine.activeSceneName(), kCourseHomeScene) << (crashed ? "crashed" : "finished");
        EXPECT_EQ(c.prefs.GetInt(PrefKeys::LastLevel), level);
    }
}

// The cylinder waiting to be thrown stands on the road: it neither settles, rocks nor creeps
// while nobody touches it, on every level (a chunk course too).
TEST(BallCourseScene, TheUntouchedCylinderRestsStillFromTheFirstFrame) {
    // Runs on the real scene, not the fixture. Two low levels and level 20 are tried, the last for
    // the course made of chunks.
    for (int level : {0, 5, 20}) {
        SceneHarness h("BallCourse", 3, {{PrefKeys::LastLevel, level}});
        h.Step();
        SceneObject* placed = h.Comp<GameManager>("GameManager")->cylinder.Cylinder;
        ASSERT_NE(placed, nullptr);
        auto* cylinder = placed->GetComponent<eng::CylinderCollider>();
        eng::Transform& t = cylinder->transform();
        const Vec3 first = t.position();
        // The collider's height is in the object's own units, so it is scaled by the world scale
        // before the foot is worked out.
        const float halfHeight = cylinder->height * t.lossyScale().y / 2;
        EXPECT_NEAR(first.y - halfHeight, 0, 0.01f) << "level " << level << ": its foot on the road";
        float moved = 0, tilted = 0;
        for (int frame = 0; frame < 10 * 30; ++frame) {
            h.Step();
            // Measured from the first frame's position, not the frame before, so a slow creep adds
            // up over the ten seconds instead of hiding in tiny steps.
            moved = std::max(moved, glm::length(t.position() - first));
            // For small angles the distance between the two up vectors is the tilt in radians, so
            // the limit of 0.005 is about 0.3 degrees.
            tilted = std::max(tilted, glm::length(t.up() - Vec3(0, 1, 0)));
        }
        EXPECT_LT(moved, 0.005f) << "level " << level;
        EXPECT_LT(tilted, 0.005f) << "level " << level;
    }
}

// Once a ball strikes it or the player throws it, it falls back to the road as anything does.
TEST(BallCourseScene, AStruckOrThrownCylinderFallsAgain) {
    for (bool thrown : {false, true}) {
        SceneHarness h("BallCourse", 3);
        h.Step();
        GameManager& gm = *h.Comp<GameManager>("GameManager");
        SceneObject* cylinder = gm.cylinder.Cylinder;
        auto* body = cylinder->GetComponent<eng::Rigidbody>();
        const Vec3 start = cylinder->transform.position();
        if (thrown) {
            // A throw without any force: letting go must be enough to make the cylinder fall
            // again.
            gm.cylinder.cm->LaunchBall(Vec3(0.0f));
        } else {
            eng::Rigidbody* ball = h.Comp<BallLauncher>("Launcher")->GetPooledObject();
            ASSERT_NE(ball, nullptr);
            // The ball starts 1.5 units in front of the cylinder and flies along z straight at it.
            ball->transform().SetPosition(start - Vec3(0, 0, 1.5f));
            ball->gameObject().SetActive(true);
            h.Step();
            ball->SetVelocity({0, 0, 20});
            ASSERT_TRUE(h.StepUntil([&] { return glm::length(cylinder->transform.position() - start) > 0.01f; }, 1))
                << "the ball moves it";
        }
        h.Step();
        // Sent upward at 3, a body without gravity would be 4.5 units higher after 1.5 seconds.
        // Ending no more than 0.05 above the start shows that gravity acts on it again.
        body->SetVelocity({0, 3, 0});
        h.StepSeconds(1.5);
        EXPECT_LT(cylinder->transform.position().y, start.y + 0.05f) << (thrown ? "thrown" : "struck");
    }
}

}  // namespace
