// The course's autoplayer: its lane chooser on a table of roads, then the player itself on
// the real scene through the touch path: level 0 to its finish, a run of levels without a
// fault, and a crash followed by the retry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallCourseScene.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CourseLinks.h"
#include "game/ballcourse/CoursePlayer.h"
#include "game/ballcourse/GameManager.h"
#include "game/common/PrefKeys.h"
#include "game/ballcourse/BallCourseKeys.h"
#include "support/SceneHarness.h"

namespace {

using ballcourse::AheadPiece;
using ballcourse::ChooseLane;
using ballcourse::Lane;
using Kind = ballcourse::AheadKind;

// Across the road from minX to maxX, gap ahead of the launcher's nose to its near face.
AheadPiece At(Kind kind, float minX, float maxX, float gap, float depth = 1) {
    // The stored distances start half a unit behind the nose, so a gap of 8 with depth 1 becomes
    // 8.5 to 9.5. A negative gap puts the near face behind the nose: -1 with depth 4 gives -0.5 to
    // 3.5, a piece the launcher is already beside.
    return {minX, maxX, gap + 0.5f, gap + 0.5f + depth, kind};
}

// A mover: where it is as the launcher passes, and all it may sweep.
AheadPiece Moving(AheadPiece p, float reachMin, float reachMax) {
    // Only the reach is widened; minX and maxX keep the place expected at the moment of passing,
    // so the chooser gets both.
    p.reachMin = reachMin;
    p.reachMax = reachMax;
    return p;
}

TEST(CourseLaneChooser, PicksASafeLaneForEachRoad) {
    struct Case {
        const char* road;
        float from;
        std::vector<AheadPiece> ahead;
        float lo, hi;  // the lane picked lies in here
        bool hold;
    };
    // Several limits follow from a clearance of 0.65 between the lane and an edge. A wall ending
    // at 1 allows lanes from 1.65, a target ending at 0.8 allows them from 1.45, and an opening
    // from -0.8 to 0.8 leaves only -0.15 to 0.15. The last row shows the side limit: a start at 5
    // is brought in to 3.95.
    const std::vector<Case> cases = {
        {"an empty road keeps its lane", 1.2f, {}, 1.2f, 1.2f, false},
        {"a wall over the left and middle sends it right, no further than needed",
         0,
         {At(Kind::Black, -4.5f, 1, 8)},
         1.65f,
         1.8f,
         false},
        {"a narrow wall ahead is passed on one side", 0, {At(Kind::Black, -0.5f, 0.5f, 10)}, -1.3f, 1.3f, false},
        {"a target alone in the only gap is met square, to be shot away",
         2,
         {At(Kind::Black, -4.5f, -1, 10), At(Kind::Target, -1, 1, 10), At(Kind::Black, 1, 4.5f, 10)},
         -0.35f,
         0.35f,
         false},
        {"of two gaps the one whose target can be shot wins over one behind a blue blocker",
         -2,
         {At(Kind::Black, -4.5f, -3, 12), At(Kind::Black, -1, 1, 12), At(Kind::Black, 3, 4.5f, 12),
          At(Kind::Blue, -3, -1, 6, 0.3f), At(Kind::Target, -3, -1, 12), At(Kind::Target, 1, 3, 12)},
         1.35f,
         2.65f,
         false},
        {"a target too near to be shot away is dodged, even toward a wall further on",
         0.1f,
         {At(Kind::Target, -0.8f, 0.8f, 2), At(Kind::Black, -4.5f, -0.8f, 20), At(Kind::Black, 0.8f, 4.5f, 20)},
         1.45f,
         1.6f,
         false},
        {"a target the balls would miss, beside their line, is kept out of the lane",
         0,
         {At(Kind::Target, 0.3f, 0.9f, 10)},
         -3.95f,
         -0.35f,
         false},
        {"a near target in the one open lane holds the launcher back while it is shot",
         0,
         {At(Kind::Black, -4.5f, -0.8f, 0, 8), At(Kind::Target, -0.8f, 0.8f, 4), At(Kind::Black, 0.8f, 4.5f, 0, 8)},
         -0.15f,
         0.15f,
         true},
        {"a diamond off to the side draws it over", 0, {At(Kind::Diamond, 2, 2.5f, 10, 0.5f)}, 1.55f, 3.0f, false},
        {"a diamond behind a wall is left", 0,
         {At(Kind::Black, 1.5f, 4.5f, 5), At(Kind::Diamond, 2, 2.5f, 10, 0.5f)}, -3.95f, 0.85f, false},
        {"a wall beside it is not cut across for a lane further on",
         0,
         {At(Kind::Black, 0.7f, 1.2f, -1, 4), At(Kind::Black, -4.5f, 1.5f, 14)},
         -0.3f,
         0.05f,
         false},
        {"a door being shut is lined up with and waited at, though targets beyond stand in that line",
         1.7f,
         {At(Kind::Black, -4.5f, -2.8f, 5, 0.5f), At(Kind::Black, -1.2f, 4.5f, 5, 0.5f),
          Moving(At(Kind::Black, -1.96f, 0.56f, 4.6f, 0.3f), -3, 1), At(Kind::Target, -3.4f, -2.6f, 12, 0.8f),
          At(Kind::Target, -1.4f, -0.6f, 12, 0.8f)},
         -2.15f,
         -1.85f,
         true},
        {"blue blockers are driven through", 0.5f, {At(Kind::Blue, -4.5f, 4.5f, 3)}, 0.5f, 0.5f, false},
        {"a launcher past the side limit steers from inside it", 5, {}, 3.95f, 3.95f, false},
    };
    for (const Case& c : cases) {
        const Lane lane = ChooseLane(c.from, c.ahead);
        // The small tolerance is needed by rows whose lo and hi are equal, where the lane must
        // come out at one exact value.
        EXPECT_GE(lane.x, c.lo - 1e-4f) << c.road;
        EXPECT_LE(lane.x, c.hi + 1e-4f) << c.road;
        // A cost of 100 or more stands for a crash, so each road in the table must have a lane
        // that avoids one.
        EXPECT_LT(lane.cost, 100) << c.road;
        // hold asks the launcher to wait. The table expects it in two rows: a near target in the
        // one open lane, and a door that a mover is shutting.
        EXPECT_EQ(lane.hold, c.hold) << c.road;
    }
}

TEST(CourseLaneChooser, AWallAcrossTheWholeRoadInReachCostsACrash) {
    const Lane lane = ChooseLane(0, {At(Kind::Black, -4.5f, 4.5f, 0)});
    EXPECT_GE(lane.cost, 100);
    // Waiting is no answer here: unlike the door in the table, this wall has no mover that would
    // leave a gap.
    EXPECT_FALSE(lane.hold);
}

}  // namespace

// ---- the player on the real scene ----

namespace {

using ballcourse::CoursePlayer;
using ballcourse::CoursePlayerOptions;
using ballcourse::GameRecord;

// What one call of Play gathered. Games and lines are filled once per finished attempt, so the
// same index in both means the same attempt.
struct Played {
    std::vector<GameRecord> games;
    std::vector<std::string> faults;
    std::vector<std::string> lines;
};

// Plays until `games` attempts are over (or the frames run out), the player before every frame.
Played Play(SceneHarness& h, CoursePlayer& player, int games, long frames,
            const std::function<void()>& afterFrame = {}) {
    Played out;
    player.onGame = [&](const GameRecord& g) { out.games.push_back(g); };
    player.onGameEnd = [&](const std::string& line) { out.lines.push_back(line); };
    player.onFault = [&](const std::string& f) { out.faults.push_back(f); };
    // Running out of frames ends the loop without an error, so callers have to check how many
    // games they got before they index into them.
    for (long f = 0; f < frames && player.gamesPlayed() < games; ++f) {
        player.BeforeFrame();
        h.engine.StepFrame();
        // The default is an empty function, and calling one would throw, hence the test.
        if (afterFrame) afterFrame();
    }
    return out;
}

TEST(CoursePlayer, PlaysLevelZeroToItsFinishAndTapsOnToTheNextLevel) {
    SceneHarness h(kBallCourseSceneName, 3);
    CoursePlayer player(h.engine, {});
    float widest = 0;
    const Played run = Play(h, player, 1, 30 * 60, [&] {
        // Looked up again on each frame and checked, because the launcher belongs to the scene and
        // may be absent after a change of scene.
        if (auto* bl = h.Comp<ballcourse::BallLauncher>("Launcher"))
            widest = std::max(widest, std::fabs(bl->PTp->position().x));
    });
    for (const std::string& f : run.faults) ADD_FAILURE() << f;
    // An assertion that stops the test, since the next lines read the first game.
    ASSERT_EQ(run.games.size(), 1u);
    EXPECT_EQ(run.games[0].level, 0);
    EXPECT_EQ(run.games[0].result, "finish");
    EXPECT_EQ(run.lines[0], ballcourse::FormatGameLine(run.games[0]));
    // A launcher that stayed in the middle lane would keep this near 0.
    EXPECT_GT(widest, 1) << "it steered round what stands in the middle";
    // The next level comes with the tap on ReloadNext.
    ASSERT_TRUE(h.StepUntil([&] {
        // StepUntil only steps the engine, so the condition itself has to give the player its
        // turn; without this call nobody would tap the control.
        player.BeforeFrame();
        auto* gm = h.Comp<ballcourse::GameManager>("GameManager");
        // The level number alone is not enough, as it already rises at the finish while the old
        // scene is still up. The start panel together with a hidden finish panel shows that the
        // next level was really loaded.
        return gm && gm->currLevel == 1 && h.Obj("StartPanel") && !h.Obj("FinishPanel")->activeInHierarchy();
    }, 2));
    EXPECT_EQ(h.prefs.GetInt(PrefKeys::LastLevel), 1);
    EXPECT_TRUE(run.faults.empty());
}

TEST(CoursePlayer, PlaysAHandfulOfLevelsWithoutAFault) {
    SceneHarness h(kBallCourseSceneName, 7);
    CoursePlayerOptions options;
    options.seed = 7;
    CoursePlayer player(h.engine, options);
    // Allows one minute of play per attempt: 6 times 1800 frames.
    const Played run = Play(h, player, 6, 30 * 60 * 6);
    for (const std::string& f : run.faults) ADD_FAILURE() << f;
    ASSERT_EQ(run.games.size(), 6u);
    int finished = 0;
    for (std::size_t i = 0; i < run.games.size(); ++i) {
        const GameRecord& g = run.games[i];
        // Attempts are numbered from 1, while the index starts at 0.
        EXPECT_EQ(g.number, static_cast<int>(i) + 1);
        // The comparison gives 0 or 1, so adding it counts the finishes.
        finished += g.result == "finish";
        if (i > 0) {
            // The comparison adds 1 after a finish and 0 after a crash: a finish on level 2 must
            // be followed by 3, a crash on level 2 by 2 again.
            EXPECT_EQ(g.level, run.games[i - 1].level + (run.games[i - 1].result == "finish")) << run.lines[i];
        }
    }
    // Up to two crashes in the six attempts are accepted; a crash is a result, not a fault.
    EXPECT_GE(finished, 4);
}

// ---- crashes, retries and faults on a course that cannot be passed ----

using eng::SceneObject;
using eng::Vec3;

constexpr const char* kWallCourse = "CourseWall";

// Every hand-made level: a black wall across the whole road, the finish beyond it.
std::shared_ptr<const ballcourse::CourseContent> WallContent() {
    // Only the hand-made levels are filled in. The chunk lists and the finish line stay empty, so
    // tests on this content must stay below kHandMadeLevels.
    auto c = std::make_shared<ballcourse::CourseContent>();
    for (int i = 0; i < ballcourse::kHandMadeLevels; ++i)
        c->levels.push_back({"Level" + std::to_string(i), [](eng::Scene& s, SceneObject* parent) {
                                 SceneObject* root = s.CreateObject("Level", parent);
                                 for (const char* tag : {ballcourse::kBlackTag, ballcourse::kFinishTag}) {
                                     const bool wall = tag == ballcourse::kBlackTag;
                                     SceneObject* o = s.CreateObject(wall ? "Wall" : "Finish", root);
                                     o->tag = tag;
                                     o->transform.localPosition = {0, 0.5f, wall ? 12.0f : 30.0f};
                                     // A width of 9 spans x from -4.5 to 4.5, wider than the 3.95
                                     // to which the lane chooser steers, so there is no way round
                                     // the wall.
                                     o->transform.localScale = {9, 1, wall ? 0.5f : 1.0f};
                                     o->AddComponent<eng::MeshRenderer>();
                                     // The wall is solid and the finish is a trigger.
                                     o->AddComponent<eng::BoxCollider>()->isTrigger = !wall;
                                 }
                                 return root;
                             }});
    return c;
}

// The harness first starts on its own scene with the stored keys; the wall course is then
// registered and loaded over it.
struct WallCourse : SceneHarness {
    explicit WallCourse(std::vector<std::pair<std::string, int>> stored = {})
        : SceneHarness("EngineTest", 3, std::move(stored)) {
        engine.RegisterScene(kWallCourse,
                             [c = WallContent()](eng::Scene& s) { ballcourse::BuildBallCourseScene(s, c); });
        engine.LoadSceneNow(kWallCourse);
    }
};

TEST(CoursePlayer, RetriesACrashAndSkipsALevelThatKeepsBeatingItWhenFiveDiamondsPayForIt) {
    struct Case {
        int diamonds;
        std::vector<std::string> levels;  // level of each attempt
        int diamondsAfter;
    };
    // With no diamonds, each crash leads back to level 0. With six, two crashes on level 0 reach
    // skipAfterCrashes, the skip costs five and leaves one, and the remaining two attempts are on
    // level 1.
    for (const Case& c : {Case{0, {"0", "0", "0", "0"}, 0}, Case{6, {"0", "0", "1", "1"}, 1}}) {
        WallCourse h({{PrefKeys::DiaCount, c.diamonds}});
        CoursePlayerOptions options;
        options.skipAfterCrashes = 2;
        // Counted as loads: a new scene may take the old one's address.
        int loads = 0;
        // Set after the course was loaded, so that first load is not counted.
        h.engine.onSceneLoaded = [&](eng::Scene&) { ++loads; };
        CoursePlayer player(h.engine, options);
        const Played run = Play(h, player, 4, 30 * 40);
        for (const std::string& f : run.faults) ADD_FAILURE() << f;
        ASSERT_EQ(run.games.size(), 4u) << c.diamonds << " diamonds";
        std::vector<std::string> levels;
        for (const GameRecord& g : run.games) {
            EXPECT_EQ(g.result, "crash");
            levels.push_back(std::to_string(g.level));
        }
        EXPECT_EQ(levels, c.levels) << c.diamonds << " diamonds";
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::DiaCount), c.diamondsAfter);
        // Four attempts have three changes of scene between them. The one after the fourth need
        // not have happened when Play stops, so three is the least to expect.
        EXPECT_GE(loads, 3) << "each end led to a new scene";
    }
}

// Each case breaks one thing the player depends on, and the player must report it in words that
// contain the given text.
TEST(CoursePlayer, CallsAFaultWhenTheGameDoesNotDoWhatItsTouchesAsk) {
    struct Case {
        const char* what;
        std::function<void(SceneHarness&, long frame)> spoil;  // after every frame
        const char* fault;
        long levelFrames;
    };
    const std::vector<Case> cases = {
        {"a retry control that does nothing",
         [](SceneHarness& h, long) {
             // Repeated after every frame, so a button that comes with a newly built scene is
             // disabled too.
             if (auto* b = h.Comp<eng::Button>("Reload")) b->onClick = [] {};
         },
         "Reload on level 0 did not lead to a new scene", 30 * 120},
        {"a launcher that something else moves across",
         [](SceneHarness& h, long frame) {
             // A single jump of one unit sideways, without any touch behind it, on the twentieth
             // frame.
             if (frame == 20) h.Comp<ballcourse::BallLauncher>("Launcher")->PTp->localPosition.x += 1;
         },
         "the launcher stands at", 30 * 120},
        {"a launcher that never runs on",
         [](SceneHarness& h, long) { h.Comp<ballcourse::BallLauncher>("Launcher")->speed = 0; },
         "level 0 neither finished nor crashed in 150 frames", 150},
    };
    for (const Case& c : cases) {
        WallCourse h;
        CoursePlayerOptions options;
        // Play below stops after 300 frames. A limit of 3600 therefore cannot be reached in the
        // first two cases, and the limit of 150 in the last is reached with time to spare.
        options.levelFrames = c.levelFrames;
        CoursePlayer player(h.engine, options);
        long frame = 0;
        const Played run = Play(h, player, 2, 30 * 10, [&] { c.spoil(h, ++frame); });
        bool found = false;
        // Looks through all the faults, because the expected one need not be the first.
        for (const std::string& f : run.faults) found = found || f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << (run.faults.empty() ? "no fault" : run.faults.front());
    }
}

TEST(CoursePlayer, IsTheRegisteredPlayerOfTheCourseWithTheOneModePlay) {
    // No scene is registered or loaded: the player is found by the scene's name alone.
    eng::Engine engine;
    ballcourse::RegisterCoursePlayer(engine);
    auto entry = engine.PlayerFor(kBallCourseSceneName);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->modes, std::vector<std::string>{"play"});
    eng::PlayerOptions po;
    EXPECT_NE(entry->make(engine, po), nullptr);
    // An unknown mode must be refused when the player is made, not later during play.
    po.mode = "race";
    EXPECT_THROW(entry->make(engine, po), std::invalid_argument);
}

}  // namespace
