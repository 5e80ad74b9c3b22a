// The recorder and the playback on a scene of their own: frames a still screen passed unrun
// are kept and passed again, so a delayed call ends the game on the same step, at the same time.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"

namespace {

// Ends its game two seconds after it starts, with the frame count as the score.
class Timer : public eng::Component {
public:
    void Start() override {
        Invoke("End", 2.0, [this] { engine().GameEnded({"timed", engine().time().frameCount, "rang"}); });
    }
};

void Register(eng::Engine& engine) {
    engine.RegisterScene("Timed", [](eng::Scene& s) { s.CreateObject("timer")->AddComponent<Timer>(); });
}

}  // namespace

TEST(ReplayRecord, StillFramesPassedUnrunReplayToTheSameStepAndTime) {
    eng::Prefs prefs = eng::Prefs::InMemory();
    eng::Engine engine;
    engine.prefs = &prefs;
    Register(engine);
    std::optional<eng::Replay> kept;
    eng::ReplayRecorder recorder(engine, "test", [&kept](const eng::Replay& r) { kept = r; });
    engine.LoadSceneNow("Timed");
    for (int i = 0; i < 3; ++i) engine.StepFrame();
    engine.PassStillFrames(50);  // as a window asleep on a still screen
    while (!kept && engine.time().frameCount < 200) engine.StepFrame();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->stills.size(), 1u);
    EXPECT_EQ(kept->stills[0].step, 3u);
    EXPECT_EQ(kept->stills[0].frames, 50u);
    const double endedAt = engine.time().time;

    eng::Prefs replayPrefs = eng::Prefs::InMemory();
    eng::Engine again;
    again.prefs = &replayPrefs;
    Register(again);
    eng::ReplayPlayback playback(again, *kept);
    std::string error;
    ASSERT_TRUE(playback.Start(error)) << error;
    playback.RunToEnd();
    EXPECT_TRUE(playback.Matches()) << playback.Mismatch();
    EXPECT_EQ(again.time().frameCount, engine.time().frameCount);
    EXPECT_EQ(again.time().time, endedAt);
}
