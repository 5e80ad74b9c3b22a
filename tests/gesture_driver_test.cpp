// The gesture driver the autoplayers share: which event goes out on which frame for a planned
// gesture, a selection cut short, the wait after it, the stall count, the re-tap guard, touches
// aimed at an object that is no longer there, and where a fault goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "game/common/GestureDriver.h"
#include "support/SceneHarness.h"

namespace {

using gesture::Type;

struct Owner : eng::Player {
    explicit Owner(eng::Engine& e) : eng::Player(e) {}
    void BeforeFrame() override {}
    int gamesPlayed() const override { return 0; }
    int faults() const override { return 0; }
};

// One event as the driver sent it: on which frame (0: the frame of Start), what, where.
struct Sent {
    int frame;
    Type type;
    float x;
    bool operator==(const Sent&) const = default;
};

// A driver whose events are written down instead of queued, stepped as a player steps it.
struct Rig {
    eng::Engine engine;
    Owner owner{engine};
    gesture::Driver driver{engine, owner, 3, /*warnUnheard=*/true};
    std::vector<Sent> sent;
    int frame = 0;
    int finishedOn = -1;
    Rig() {
        driver.sink = [this](const plat::InputEvent& e) { sent.push_back({frame, e.type, e.x}); };
    }
    // Starts the plan and steps until it is played out (at most 50 frames).
    void Play() {
        frame = 0;
        if (driver.Start()) finishedOn = 0;
        while (driver.Busy() && frame < 50) {
            ++frame;
            if (driver.Advance()) finishedOn = frame;
        }
    }
};

std::string Show(const std::vector<Sent>& sent) {
    std::string out;
    for (const Sent& s : sent)
        out += std::to_string(s.frame) + ":" + std::to_string(static_cast<int>(s.type)) + "@" +
               std::to_string(static_cast<int>(s.x)) + " ";
    return out;
}

TEST(GestureDriver, SendsEachStepItsDelayAfterTheOneBefore) {
    struct Case {
        const char* what;
        std::vector<gesture::Step> steps;
        std::vector<Sent> sent;
        int finishedOn;
    };
    const Case cases[] = {
        {"a tap: press now, release the next frame",
         {{0, Type::PointerDown, {1, 0}}, {1, Type::PointerUp, {1, 0}}},
         {{0, Type::PointerDown, 1}, {1, Type::PointerUp, 1}},
         1},
        {"a slide with waits of two and three frames",
         {{0, Type::PointerDown, {1, 0}}, {2, Type::PointerMove, {2, 0}}, {3, Type::PointerUp, {2, 0}}},
         {{0, Type::PointerDown, 1}, {2, Type::PointerMove, 2}, {5, Type::PointerUp, 2}},
         5},
        {"the first step a frame after the decision, each next a frame later",
         {{1, Type::PointerDown, {1, 0}}, {1, Type::PointerMove, {2, 0}}, {1, Type::PointerUp, {2, 0}}},
         {{1, Type::PointerDown, 1}, {2, Type::PointerMove, 2}, {3, Type::PointerUp, 2}},
         3},
        {"a press and a release in the same later frame",
         {{1, Type::PointerDown, {4, 0}}, {0, Type::PointerUp, {4, 0}}},
         {{1, Type::PointerDown, 4}, {1, Type::PointerUp, 4}},
         1},
        {"a single back key, all done at once",
         {{0, Type::Back, {0, 0}}},
         {{0, Type::Back, 0}},
         0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.driver.Plan();
        for (const gesture::Step& s : c.steps) rig.driver.Add(s.delay, s.type, s.at);
        rig.Play();
        EXPECT_EQ(rig.sent, c.sent) << c.what << ": " << Show(rig.sent);
        EXPECT_EQ(rig.finishedOn, c.finishedOn) << c.what;
        EXPECT_FALSE(rig.driver.Busy()) << c.what;
        EXPECT_FALSE(rig.driver.fingerDown()) << c.what;
    }
}

TEST(GestureDriver, ASlideCutShortLiftsWhereItWasToGoAndDropsTheRest) {
    Rig rig;
    rig.driver.Plan();
    rig.driver.Add(0, Type::PointerDown, {1, 0});
    rig.driver.Add(2, Type::PointerMove, {2, 0});
    rig.driver.Add(2, Type::PointerMove, {3, 0});
    rig.driver.Add(2, Type::PointerUp, {3, 0});
    rig.driver.Start();
    rig.frame = 1;
    EXPECT_FALSE(rig.driver.Due());
    rig.driver.Advance();
    rig.frame = 2;
    ASSERT_TRUE(rig.driver.Due());
    EXPECT_EQ(rig.driver.nextType(), Type::PointerMove);
    rig.driver.CutShort();
    EXPECT_TRUE(rig.driver.Advance());
    const std::vector<Sent> expected = {{0, Type::PointerDown, 1}, {2, Type::PointerUp, 2}};
    EXPECT_EQ(rig.sent, expected) << Show(rig.sent);
    EXPECT_FALSE(rig.driver.fingerDown());
}

TEST(GestureDriver, RestsTheFramesAskedAndASceneLoadDropsGestureRestAndFinger) {
    Rig rig;
    rig.driver.Rest(2);
    EXPECT_TRUE(rig.driver.Resting());
    EXPECT_TRUE(rig.driver.Resting());
    EXPECT_FALSE(rig.driver.Resting());

    rig.driver.Plan();
    rig.driver.Add(0, Type::PointerDown, {1, 0});
    rig.driver.Add(2, Type::PointerUp, {1, 0});
    rig.driver.Start();
    ASSERT_TRUE(rig.driver.fingerDown());
    rig.driver.Cancel();
    EXPECT_FALSE(rig.driver.Busy());
    EXPECT_FALSE(rig.driver.fingerDown());
    // Nothing is left to release on a scene that is gone.
    rig.driver.Lift();
    EXPECT_EQ(rig.sent.size(), 1u) << Show(rig.sent);
}

TEST(GestureDriver, CallsAStallAfterMoreThanItsFramesWithoutProgress) {
    Rig rig;  // three frames
    std::vector<bool> answers;
    for (int i = 0; i < 4; ++i) answers.push_back(rig.driver.Stalled());
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true}));
    // The count starts afresh after a stall, and a step going out is progress.
    EXPECT_FALSE(rig.driver.Stalled());
    EXPECT_FALSE(rig.driver.Stalled());
    rig.driver.Send(Type::PointerDown, {1, 0});
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.driver.Stalled()) << i;
    EXPECT_TRUE(rig.driver.Stalled());
    // The player may say so too (a wait it chose, an offer it lets run out).
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.driver.Stalled());
    rig.driver.Progress();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rig.driver.Stalled());
    EXPECT_TRUE(rig.driver.Stalled());
}

// A driver on the drawing board, whose tiles and controls are on the screen from the start.
struct BoardRig {
    SceneHarness h{"DrawBoard", 1};
    Owner owner{h.engine};
    gesture::Driver driver{h.engine, owner, 100, /*warnUnheard=*/false};
    std::vector<std::string> faults;
    std::vector<plat::InputEvent> sent;
    BoardRig() {
        h.Step();
        owner.onFault = [this](const std::string& f) { faults.push_back(f); };
        driver.sink = [this](const plat::InputEvent& e) { sent.push_back(e); };
    }
};

TEST(GestureDriver, ATouchAimedAtAnObjectThatIsGoneIsAFaultAndNothingIsSent) {
    BoardRig rig;
    eng::SceneObject* tile = rig.h.Obj("(2, 3)");
    ASSERT_NE(tile, nullptr);
    rig.driver.Plan();
    ASSERT_TRUE(rig.driver.AddOn(tile, "tile (2, 3)", 0, Type::PointerDown));
    EXPECT_TRUE(rig.faults.empty());

    tile->SetActive(false);
    rig.driver.Plan();
    EXPECT_FALSE(rig.driver.AddOn(tile, "tile (2, 3)", 0, Type::PointerDown));
    ASSERT_EQ(rig.faults.size(), 1u);
    EXPECT_NE(rig.faults[0].find("tile (2, 3)"), std::string::npos) << rig.faults[0];
    EXPECT_EQ(rig.driver.planned(), 0u);
    EXPECT_FALSE(rig.driver.Start());
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(rig.driver.faults(), 1);

    // No object at all is nothing to touch, and not the driver's fault to report.
    EXPECT_FALSE(rig.driver.AddOn(nullptr, "tile (9, 9)", 0, Type::PointerDown));
    EXPECT_EQ(rig.faults.size(), 1u);
}

TEST(GestureDriver, AControlIsNotTappedAgainUntilItsFirstTapHadTimeToPlayOut) {
    BoardRig rig;
    eng::SceneObject* restart = rig.h.Obj("Restart");
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(rig.driver.Tap(*restart));
    rig.driver.Advance();
    ASSERT_EQ(rig.sent.size(), 2u);
    EXPECT_EQ(rig.sent[0].type, Type::PointerDown);
    EXPECT_EQ(rig.sent[1].type, Type::PointerUp);
    int refused = 0;
    while (!rig.driver.Tap(*restart) && refused < 100) {
        rig.driver.CountFrame();
        ++refused;
    }
    EXPECT_EQ(refused, 45);
}

TEST(GestureDriver, AFaultGoesToTheListenerElseToTheLogWhenAskedTo) {
    for (const bool warn : {true, false}) {
        eng::Engine engine;
        Owner owner(engine);
        gesture::Driver driver(engine, owner, 10, warn);
        LogCapture log;
        driver.Fault("the board froze");
        EXPECT_EQ(log.Count("autoplay: the board froze"), warn ? 1 : 0) << warn;
        std::vector<std::string> heard;
        owner.onFault = [&](const std::string& f) { heard.push_back(f); };
        driver.Fault("a cube moved");
        EXPECT_EQ(heard, std::vector<std::string>{"a cube moved"});
        EXPECT_EQ(log.Count("autoplay: a cube moved"), 0);
        EXPECT_EQ(driver.faults(), 2);
    }
}

}  // namespace
