// The host's frame: a hidden or unfocused window runs no frames and plays no sound, and the
// paused time is not game time; a still screen sleeps until input or the next due call.
#include <gtest/gtest.h>

#include <deque>

#include "app/FrameLoop.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "platform/Platform.h"

namespace {

using T = plat::InputEvent::Type;

class FakePlatform : public plat::Platform {
public:
    std::deque<std::vector<plat::InputEvent>> polls;  // what each PollEvents call returns
    eng::Mixer* mixer = nullptr;
    double clock = 0;
    int sleepsWhilePaused = 0, sleepsWhilePlaying = 0;
    int presents = 0, waits = 0;
    // Polls that start at that time on the clock, the first one waking a wait.
    double wakeAt = -1;
    std::vector<std::vector<plat::InputEvent>> wake;

    void PollEvents(std::vector<plat::InputEvent>& out) override {
        if (polls.empty()) return;
        for (auto& e : polls.front()) out.push_back(e);
        polls.pop_front();
    }
    void Present() override { ++presents; }
    void WaitForEvent(double s) override {
        ++waits;
        if (wakeAt >= 0 && wakeAt <= clock + s) {
            clock = std::max(clock, wakeAt);
            wakeAt = -1;
            polls.insert(polls.end(), wake.begin(), wake.end());
        } else {
            clock += s;
        }
    }
    int DrawableWidth() const override { return 540; }
    int DrawableHeight() const override { return 960; }
    bool HasGl() const override { return false; }
    void* GetGlProc(const char*) const override { return nullptr; }
    unsigned int FramebufferId() const override { return 0; }
    double Now() const override { return clock; }
    void Sleep(double s) override {
        clock += s;
        (mixer && mixer->Paused() ? sleepsWhilePaused : sleepsWhilePlaying)++;
    }
    void ToggleFullscreen() override {}
    std::string SystemLanguage() const override { return "en"; }
    bool OpenUrl(const std::string&) override { return true; }
};

plat::InputEvent Ev(T type) {
    plat::InputEvent e;
    e.type = type;
    return e;
}

TEST(FrameLoop, FocusLossHoldsFramesAndSoundUntilFocusReturns) {
    FakePlatform platform;
    eng::Mixer mixer;
    platform.mixer = &mixer;
    eng::Engine engine(eng::EngineConfig{.seed = 1, .fixedStep = false});
    app::FrameLoop loop(platform, engine, &mixer, /*paced=*/false);

    platform.clock = 0.03;
    ASSERT_TRUE(loop.RunFrame());
    EXPECT_EQ(engine.time().frameCount, 1);

    // Focus goes away for three polls (0.15 s of waiting), then comes back.
    platform.polls = {{Ev(T::FocusLost)}, {}, {}, {Ev(T::FocusGained)}};
    const double before = engine.time().time;
    ASSERT_TRUE(loop.RunFrame());
    EXPECT_EQ(engine.time().frameCount, 2) << "exactly one frame once focus is back";
    EXPECT_EQ(platform.sleepsWhilePaused, 3);
    EXPECT_FALSE(mixer.Paused()) << "sound resumes with the game";
    EXPECT_DOUBLE_EQ(engine.time().time - before, 1.0 / 30) << "paused time is not game time";
}

TEST(FrameLoop, QuitAndFrameLimitEndTheRun) {
    FakePlatform platform;
    eng::Engine engine;
    app::FrameLoop loop(platform, engine, nullptr, false);
    loop.SetFrameLimit(2);
    EXPECT_TRUE(loop.RunFrame());
    EXPECT_TRUE(loop.RunFrame());
    EXPECT_FALSE(loop.RunFrame());

    // A second loop over the same engine, because the first has used up its limit of two frames.
    // The quit event arrives with its first poll, so its first call already returns false.
    app::FrameLoop closing(platform, engine, nullptr, false);
    platform.polls = {{Ev(T::Quit)}};
    EXPECT_FALSE(closing.RunFrame());
    EXPECT_TRUE(closing.quit());
}

// A person's game steps on the clock: 1/30 s of game time a step whatever the display's rate,
// no step on a frame that comes early, the missed ones on a late frame, and a long stall
// costs at most a tenth of a second.
TEST(FrameLoop, TheClockPaysForWholeStepsOnly) {
    FakePlatform platform;
    eng::Engine engine;
    app::FrameLoop loop(platform, engine, nullptr, false);
    loop.lockstep = false;
    const struct {
        double clock;
        int stepsSoFar;
    } frames[] = {
        {0.020, 0},             // early: nothing owed yet
        {0.040, 1},             // one step due, 0.0067 s left over
        {0.040 + 1.0 / 30, 2},  // a frame on time
        {0.140 + 1.0 / 30, 5},  // a tenth of a second late: three steps
        {9.0, 8},               // a stall: no more than a tenth of a second is made up
        {9.0 + 1.0 / 60, 8},    // a 60 Hz display: every other frame steps
        {9.0 + 2.0 / 60, 9},
    };
    for (const auto& f : frames) {
        platform.clock = f.clock;
        ASSERT_TRUE(loop.RunFrame());
        EXPECT_EQ(engine.time().frameCount, f.stepsSoFar) << "at " << f.clock;
    }
    EXPECT_DOUBLE_EQ(engine.time().deltaTime, static_cast<float>(1.0 / 30));
}

// Rings once, a set time after it starts, and remembers when; its Update only answers input.
class Bell : public eng::Component {
public:
    double after = 2;
    double rangAt = -1;       // game time
    double rangOnClock = -1;  // the platform's clock
    FakePlatform* platform = nullptr;
    int downsSeen = 0;
    double downOnClock = -1;

    void Start() override {
        Invoke("Ring", after, [this] {
            rangAt = TimeNow();
            rangOnClock = platform->Now();
        });
    }
    void Update() override {
        if (engine().input().PointerWentDown()) {
            ++downsSeen;
            downOnClock = platform->Now();
        }
    }
    bool Resting() const override { return true; }
};

// A timer on screen that counts time in its Update and does not say whether it rests.
class Stopwatch : public eng::Component {
public:
    void Update() override { shown += DeltaTime(); }
    double shown = 0;
};

struct StillRig {
    FakePlatform platform;
    eng::Engine engine{eng::EngineConfig{.seed = 1, .fixedStep = false}};
    app::FrameLoop loop;
    Bell* bell = nullptr;

    // paced: a window's loop; otherwise a page's, called back by the browser and never held.
    explicit StillRig(bool moving, bool paced = true) : loop(platform, engine, nullptr, paced) {
        loop.waitWhilePaused = paced;
        engine.RegisterScene("Still", [this, moving](eng::Scene& s) {
            bell = s.CreateObject("bell")->AddComponent<Bell>();
            bell->platform = &platform;
            if (moving) s.CreateObject("stopwatch")->AddComponent<Stopwatch>();
        });
        engine.LoadSceneNow("Still");
        loop.sleepWhenStill = true;
    }
    // Runs frames until the clock reaches the time.
    void RunUntil(double clock) {
        while (platform.clock < clock) ASSERT_TRUE(loop.RunFrame());
    }
};

TEST(FrameLoop, AStillScreenSleepsUntilTheDelayedCallIsDueAndItFiresOnTime) {
    StillRig rig(/*moving=*/false);
    // After the call nothing is due: the next frame run is this input's, at once.
    rig.platform.wake = {{Ev(T::PointerDown)}};
    rig.platform.wakeAt = 7.3;
    rig.RunUntil(2.2);
    const double frame = 1.0 / 30;
    ASSERT_GE(rig.bell->rangAt, 2.0 - 1e-6) << "never early";
    EXPECT_LT(rig.bell->rangAt, 2.0 + frame + 1e-6) << "the call fires on the step it is due";
    EXPECT_NEAR(rig.bell->rangOnClock, rig.bell->rangAt, frame + 1e-9) << "game time keeps pace with the clock";
    // Two frames to prove the screen still, then one sleep to the due step and that step.
    EXPECT_LE(rig.platform.presents, 6) << "a still screen runs no frames while it waits";
    EXPECT_GE(rig.engine.time().frameCount, 60) << "the frames slept through still count";

    const int before = rig.platform.presents;
    rig.RunUntil(7.3);
    EXPECT_EQ(rig.bell->downsSeen, 1);
    EXPECT_NEAR(rig.bell->downOnClock, 7.3, 1e-9) << "input wakes the loop";
    EXPECT_LE(rig.platform.presents - before, 3);
    EXPECT_NEAR(rig.engine.time().time, 7.3, 2 * frame);
}

TEST(FrameLoop, APageCalledBackEveryFrameSkipsTheStillOnesAtOnce) {
    StillRig rig(/*moving=*/false, /*paced=*/false);
    int ran = 0;
    while (rig.bell->rangAt < 0) {
        const int before = rig.engine.time().frameCount;
        ASSERT_TRUE(rig.loop.RunFrame());
        ran += rig.engine.time().frameCount > before ? 1 : 0;
        rig.platform.clock += 1.0 / 60;  // the display's next callback
        ASSERT_LT(rig.platform.clock, 3.0) << "the call never fired";
    }
    EXPECT_LE(ran, 6) << "callbacks of a still screen run no frame";
    EXPECT_EQ(rig.platform.waits, 0) << "the page's thread is never held";
    EXPECT_GE(rig.bell->rangAt, 2.0 - 1e-6);
    EXPECT_LT(rig.bell->rangAt, 2.0 + 1.0 / 30 + 1e-6);
    EXPECT_NEAR(rig.bell->rangOnClock, 2.0, 1.0 / 30 + 1e-6);
}

TEST(FrameLoop, AScreenThatMovesOrAFocusLossIsNeverSleptThrough) {
    StillRig moving(/*moving=*/true);
    moving.RunUntil(2.5);
    EXPECT_GE(moving.platform.presents, 74) << "every frame runs while something moves";
    EXPECT_GE(moving.bell->rangAt, 2.0 - 1e-6);
    EXPECT_LT(moving.bell->rangAt, 2.0 + 1.0 / 30 + 1e-6);

    // Focus lost while asleep for 2 s: the time away is not game time.
    StillRig still(/*moving=*/false);
    still.bell->after = 100;
    still.platform.wake.push_back({Ev(T::FocusLost)});
    still.platform.wake.resize(40);
    still.platform.wake.push_back({Ev(T::FocusGained)});
    still.platform.wakeAt = 1.0;
    still.RunUntil(3.2);
    EXPECT_NEAR(still.engine.time().time, still.platform.clock - 2.0, 0.1);
}

}  // namespace
