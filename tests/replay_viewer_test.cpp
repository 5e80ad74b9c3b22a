// The replay viewer one frame at a time, as the browser's animation frames run it: how many
// steps a frame takes at each speed and on the clock, and what leaves it.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "app/Games.h"
#include "app/Host.h"
#include "app/Replays.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ScreenPoint.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/ui/Widgets.h"
#include "platform/Platform.h"
#include "support/TestAssets.h"

namespace {

using T = plat::InputEvent::Type;
constexpr int kWidth = 540, kHeight = 960;

class FakeWindow : public plat::Platform {
public:
    std::deque<std::vector<plat::InputEvent>> polls;  // what each PollEvents call returns
    double clock = 0;

    void PollEvents(std::vector<plat::InputEvent>& out) override {
        if (polls.empty()) return;
        for (auto& e : polls.front()) out.push_back(e);
        polls.pop_front();
    }
    void Present() override {}
    int DrawableWidth() const override { return kWidth; }
    int DrawableHeight() const override { return kHeight; }
    bool HasGl() const override { return false; }
    void* GetGlProc(const char*) const override { return nullptr; }
    unsigned int FramebufferId() const override { return 0; }
    double Now() const override { return clock; }
    void Sleep(double s) override { clock += s; }
    void ToggleFullscreen() override {}
    std::string SystemLanguage() const override { return "en"; }
    bool OpenUrl(const std::string&) override { return true; }
};

plat::InputEvent At(T type, float x = 0, float y = 0) {
    plat::InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

// A press on the replay bar's column (0 PAUSE, 1 1x, 2 4x, 3 16x, 4 LEAVE), origin bottom-left.
plat::InputEvent Bar(int column) { return At(T::PointerDown, (column + 0.5f) * kWidth / 5, 10); }

// A drawing-board round: a few idle steps, then END ROUND tapped; long enough for 16x to matter.
const eng::Replay& RecordedRound() {
    static const eng::Replay replay = [] {
        eng::Prefs prefs = eng::Prefs::InMemory();
        auto services = eng::GameServices::InMemory(false);
        eng::Engine engine(eng::EngineConfig{.seed = 9, .fixedStep = true});
        app::RegisterAllGames(engine, TestAssets());
        engine.prefs = &prefs;
        services->Attach(engine);
        engine.input().screenWidth = kWidth;
        engine.input().screenHeight = kHeight;
        std::optional<eng::Replay> kept;
        eng::ReplayRecorder recorder(engine, "test", [&kept](const eng::Replay& r) { kept = r; });
        engine.LoadSceneNow("DrawBoard");
        for (int i = 0; i < 60; ++i) engine.StepFrame();
        const auto p = eng::ScreenPointOf(*engine.activeScene()->Find("EndRound"));
        engine.QueueEvent(At(T::PointerDown, p->x, p->y));
        engine.StepFrame();
        engine.QueueEvent(At(T::PointerUp, p->x, p->y));
        for (int i = 0; i < 30 && !kept; ++i) engine.StepFrame();
        EXPECT_TRUE(kept) << "END ROUND ended no round";
        return kept.value_or(eng::Replay{});
    }();
    return replay;
}

struct Watch {
    app::Session host;
    FakeWindow* window = nullptr;
    std::unique_ptr<app::WatchedReplay> watched;

    Watch() {
        auto w = std::make_unique<FakeWindow>();
        window = w.get();
        host.platform = std::move(w);
        std::string error;
        watched = app::WatchedReplay::Open(RecordedRound(), host, TestAssets(), error);
        EXPECT_TRUE(watched) << error;
    }
    long step() const { return watched->playback().step(); }
    std::string status() {
        eng::SceneObject* o = watched->viewer().engine().activeScene()->Find("ReplayStatus");
        return o ? o->GetComponent<eng::Text>()->text : "";
    }
    app::ReplayViewer::State Frame(std::vector<plat::InputEvent> events = {}) {
        window->polls.push_back(std::move(events));
        return watched->viewer().Frame();
    }
};

TEST(ReplayViewer, LockstepFramesStepAtTheSpeedPickedAndPauseHolds) {
    Watch w;
    ASSERT_TRUE(w.watched);
    ASSERT_GT(RecordedRound().endStep, 40u);
    struct Case {
        int press;  // bar column pressed in the frame, -1 none
        long steps;
    };
    // 4x, then 16x, paused (and nothing while it stays paused), played again at 16x, 1x.
    const Case cases[] = {{-1, 1}, {-1, 1}, {2, 4}, {3, 16}, {0, 0}, {-1, 0}, {0, 16}, {1, 1}};
    for (const Case& c : cases) {
        const long before = w.step();
        ASSERT_EQ(w.Frame(c.press < 0 ? std::vector<plat::InputEvent>{} : std::vector{Bar(c.press)}),
                  app::ReplayViewer::State::Watching);
        EXPECT_EQ(w.step() - before, c.steps) << "pressing column " << c.press;
    }
    EXPECT_EQ(w.status(), "REPLAY  step " + std::to_string(w.step()) + " / " + std::to_string(RecordedRound().endStep));
    w.Frame({Bar(3)});
    while (w.step() < static_cast<long>(RecordedRound().endStep)) w.Frame();
    const long end = w.step();
    w.Frame();
    EXPECT_EQ(w.step(), end) << "no step past the recorded end";
    EXPECT_EQ(w.status(), "ENDED AS RECORDED  score " + std::to_string(RecordedRound().score));
}

TEST(ReplayViewer, OnTheClockAFrameStepsTheWholeThirtiethsPassedAndALongStallIsForgotten) {
    Watch w;
    ASSERT_TRUE(w.watched);
    w.watched->viewer().lockstep = false;
    struct Case {
        double later;  // seconds since the frame before
        int press;
        long steps;
    };
    const Case cases[] = {
        {0, -1, 0},          // the first frame only starts the clock
        {1.0 / 60, -1, 0},   // a 60 Hz display: a step every other frame
        {1.0 / 60, -1, 1},
        {0.1, -1, 3},
        {30.0, -1, 4},       // a hidden tab comes back: capped, not caught up
        {1.0 / 30, 2, 4},    // 4x: four steps a thirtieth
        {1.0 / 30, 0, 0},    // paused
        {1.0, -1, 0},
        {1.0 / 30, 0, 4},    // played again: the paused second is not owed
    };
    for (const Case& c : cases) {
        w.window->clock += c.later;
        const long before = w.step();
        w.Frame(c.press < 0 ? std::vector<plat::InputEvent>{} : std::vector{Bar(c.press)});
        EXPECT_EQ(w.step() - before, c.steps) << c.later << " s later, pressing column " << c.press;
    }
}

TEST(ReplayViewer, LeaveTheBackKeyAndAClosedWindowEndIt) {
    using S = app::ReplayViewer::State;
    struct Case {
        const char* what;
        std::vector<plat::InputEvent> events;
        bool fromOutside;  // the page's history, not the window's own events
        S state;
    };
    const Case cases[] = {
        {"LEAVE", {Bar(4)}, false, S::Left},
        {"the back key", {At(T::Back)}, false, S::Left},
        {"the page's back gesture", {}, true, S::Left},
        {"the window closing", {At(T::Quit)}, false, S::Closed},
    };
    for (const Case& c : cases) {
        Watch w;
        ASSERT_TRUE(w.watched);
        ASSERT_EQ(w.Frame(), S::Watching);
        if (c.fromOutside) w.watched->viewer().Leave();
        EXPECT_EQ(w.Frame(c.events), c.state) << c.what;
    }
}

}  // namespace
