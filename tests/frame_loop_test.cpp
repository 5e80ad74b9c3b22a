// The host's frame: a hidden or unfocused window runs no frames and plays no sound, and the
// paused time is not game time.
#include <gtest/gtest.h>

#include <deque>

#include "app/FrameLoop.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "platform/Platform.h"

namespace {

using T = plat::InputEvent::Type;

class FakePlatform : public plat::Platform {
public:
    std::deque<std::vector<plat::InputEvent>> polls;  // what each PollEvents call returns
    eng::Mixer* mixer = nullptr;
    double clock = 0;
    int sleepsWhilePaused = 0, sleepsWhilePlaying = 0;

    void PollEvents(std::vector<plat::InputEvent>& out) override {
        if (polls.empty()) return;
        for (auto& e : polls.front()) out.push_back(e);
        polls.pop_front();
    }
    void Present() override {}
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

}  // namespace
