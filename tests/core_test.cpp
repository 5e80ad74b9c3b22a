// The engine's frame contracts the games' timings rest on: lifecycle order, enable and
// disable, stepped routines and their waits, delayed calls, pools, scene loads, destruction
// and the seeded random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

namespace {

using eng::Component;
using eng::Routine;
using eng::Scene;
using eng::SceneObject;
using Journal = std::vector<std::string>;

// Writes every hook it receives as "tag:Hook@frame"; hooks can run extra work.
class Probe : public Component {
public:
    // The journal is borrowed, not owned. The tests declare it before the harness or engine, so it
    // outlives the probes that write into it.
    Probe(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

    // The hook's own line goes in before the extra work runs, so what the callback logs comes
    // after "Start". The check is needed because calling an empty std::function throws.
    void Start() override { Note("Start"); if (onStart) onStart(*this); }
    void Update() override { Note("Update"); if (onUpdate) onUpdate(*this); }
    void OnEnable() override { Note("Enable"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }

    // The frame number is read when the note is made, so the suffix shows when the code really
    // ran: tag "o" and text "r1" during frame 2 give "o:r1@2".
    void Note(const std::string& what) {
        journal_->push_back(tag_ + ":" + what + "@" + std::to_string(engine().time().frameCount));
    }
    int Frame() const { return engine().time().frameCount; }

    // Tests can set these after the harness is built, because the build only enables components;
    // Start and Update wait for the first stepped frame.
    std::function<void(Probe&)> onStart, onUpdate;

private:
    Journal* journal_;
    std::string tag_;
};

// Builds one scene from the lambda and steps it frame by frame.
class Harness {
public:
    // The build lambda runs inside LoadSceneNow, so whatever it captures by reference must already
    // exist. When the constructor returns, the scene is live at frame 0 with its components
    // enabled but not yet started.
    explicit Harness(std::function<void(Scene&)> build) {
        engine.RegisterScene("Test", std::move(build));
        EXPECT_TRUE(engine.LoadSceneNow("Test"));
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    // Both accessors dereference without a check: a scene must be active and the name must exist
    // in it. Tests that expect an object to be gone call FindAny themselves and compare with null.
    Scene& scene() { return *engine.activeScene(); }
    SceneObject& Obj(const char* name) { return *scene().FindAny(name); }

    eng::Engine engine;
};

// Matches whole lines, frame suffix included, so a hook that ran in a different frame counts as
// zero.
int Count(const Journal& j, const std::string& line) { return static_cast<int>(std::count(j.begin(), j.end(), line)); }

// A missing line records a failure but does not end the test. The index returned is then the
// journal's size, one past the last valid entry, so it may be compared but not used to read.
std::size_t IndexOf(const Journal& j, const std::string& line) {
    auto it = std::find(j.begin(), j.end(), line);
    EXPECT_NE(it, j.end()) << "missing " << line;
    return static_cast<std::size_t>(it - j.begin());
}

// Keeps log lines for one test.
class LogCapture {
public:
    LogCapture() {
        // SetSink hands back the sink it replaces, which the destructor puts back. The lambda
        // holds this, so the capture must stay in place until then. Each line is copied into a
        // string because a view does not keep its text alive.
        previous_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            lines.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { eng::Log::SetSink(previous_); }
    std::vector<std::pair<eng::LogLevel, std::string>> lines;

private:
    eng::Log::Sink previous_;
};

// ---- lifecycle -------------------------------------------------------------------------

TEST(Lifecycle, EveryStartRunsBeforeAnyUpdateAndALateComponentStartsNextFrame) {
    Journal j;
    Harness h([&](Scene& s) {
        s.CreateObject("a")->AddComponent<Probe>(&j, "a");
        s.CreateObject("b")->AddComponent<Probe>(&j, "b");
    });
    auto* a = h.Obj("a").GetComponent<Probe>();
    a->onUpdate = [&](Probe& p) {
        // Adds a component in the middle of frame 2's updates, the moment at which a careless
        // engine might start or update it in the same frame.
        if (p.Frame() == 2) p.gameObject().AddComponent<Probe>(&j, "late");
    };
    EXPECT_EQ(j, (Journal{"a:Enable@0", "b:Enable@0"}));  // enabled when the build ends
    h.Step(3);

    // Object a was created first, so starting and updating object by object would put a's Update
    // before b's Start. The order checked here needs a full pass of starts first.
    EXPECT_LT(IndexOf(j, "b:Start@1"), IndexOf(j, "a:Update@1"));
    // The sum over two frames is one, so Start ran once and was not repeated on the next frame.
    EXPECT_EQ(Count(j, "a:Start@1") + Count(j, "a:Start@2"), 1);
    // Added during play: enabled at once, started the next frame, before its first update.
    EXPECT_EQ(Count(j, "late:Enable@2"), 1);
    EXPECT_EQ(Count(j, "late:Update@2"), 0);
    EXPECT_LT(IndexOf(j, "late:Start@3"), IndexOf(j, "late:Update@3"));
}

TEST(Lifecycle, EnableAndDisableFollowTheObjectAndItsParents) {
    Journal j;
    Harness h([&](Scene& s) {
        SceneObject* parent = s.CreateObject("parent");
        s.CreateObject("child", parent)->AddComponent<Probe>(&j, "c");
    });
    h.Step();
    SceneObject& parent = h.Obj("parent");
    SceneObject& child = h.Obj("child");
    struct Case {
        SceneObject* obj;
        bool on;
        int enables, disables;  // expected totals so far
    };
    // The totals begin with the one Enable from the build. A hook fires only when the child's
    // effective state changes, which needs both its own switch and its parent's on. With the child
    // switched off itself, turning the parent back on leaves 3 and 3; only the child's own switch
    // then brings the fourth Enable.
    const std::vector<Case> steps = {
        {&child, false, 1, 1},  {&child, false, 1, 1},  // switching off twice is one switch
        {&child, true, 2, 1},   {&parent, false, 2, 2}, {&parent, true, 3, 2},
        {&child, false, 3, 3},  {&parent, false, 3, 3},  // already off: the parent changes nothing
        {&parent, true, 3, 3},  {&child, true, 4, 3},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].obj->SetActive(steps[i].on);
        int enables = 0, disables = 0;
        for (auto& line : j) {
            // A prefix match at position 0 ignores the frame suffix, and the bool adds 0 or 1 to
            // the total.
            enables += line.rfind("c:Enable", 0) == 0;
            disables += line.rfind("c:Disable", 0) == 0;
        }
        EXPECT_EQ(enables, steps[i].enables) << "step " << i;
        EXPECT_EQ(disables, steps[i].disables) << "step " << i;
    }
    // An inactive object is not updated.
    child.SetActive(false);
    // The journal is cleared after the switch-off, so only what the coming frame, number 2, writes
    // is looked at.
    j.clear();
    h.Step();
    EXPECT_EQ(Count(j, "c:Update@2"), 0);
}

// ---- stepped routines --------------------------------------------------------------------

Routine WaitThenNote(Probe* p, double seconds, int* resumedAt) {
    // The result is written through a pointer after the suspension, so the caller's variable must
    // still be alive when the wait ends. The test declares it before the harness for that reason.
    co_await eng::Wait(seconds);
    *resumedAt = p->Frame();
}

TEST(Routines, ASecondsWaitResumesOnTheFirstFrameWithThatMuchTimePassed) {
    struct Case {
        double seconds;
        // A wait is checked once a frame, so it rounds up to whole frames and takes at least one,
        // even for zero seconds. The cases 0.1, 0.4 and 0.5 land right on a frame boundary, where
        // rounding in the summed time must not cost an extra frame.
        int framesLater;
    };
    // At 30 frames per second: 0.041 s is two frames, 0.1 s three, 0.4 s twelve.
    const std::vector<Case> cases = {{0.0, 1}, {1.0 / 30.0, 1}, {0.041, 2}, {0.1, 3}, {0.4, 12}, {0.5, 15}};
    for (const Case& c : cases) {
        Journal j;
        int startedAt = 0, resumedAt = 0;
        // A new harness for each case starts the frame count and clock afresh.
        Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
        h.Obj("o").GetComponent<Probe>()->onStart = [&](Probe& p) {
            startedAt = p.Frame();
            p.StartRoutine("Wait", WaitThenNote(&p, c.seconds, &resumedAt));
        };
        // The wait begins in frame 1 and the longest case ends 15 frames later, in frame 16, so 20
        // steps cover them all.
        h.Step(20);
        EXPECT_EQ(resumedAt - startedAt, c.framesLater) << c.seconds << " s";
    }
}

Routine FrameSteps(Probe* p) {
    p->Note("r0");
    co_await eng::NextFrame();
    p->Note("r1");
    co_await eng::EndOfFrame();
    p->Note("r2");
    co_await eng::NextFrame();
    p->Note("r3");
}

TEST(Routines, NextFrameAndEndOfFrameResumeAtTheirPlacesInTheFrame) {
    Journal j;
    Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
    auto* p = h.Obj("o").GetComponent<Probe>();
    p->onStart = [](Probe& self) { self.StartRoutine("FrameSteps", FrameSteps(&self)); };
    h.engine.render = [&](Scene&) { j.push_back("render@" + std::to_string(h.engine.time().frameCount)); };
    h.Step(3);
    // The order shows each resume point. The routine runs to its first wait inside StartRoutine,
    // so r0 precedes the first Update. NextFrame resumes after the next frame's updates but before
    // rendering, and EndOfFrame resumes after rendering in the same frame.
    const Journal expected = {"o:Enable@0", "o:Start@1", "o:r0@1",     "o:Update@1", "render@1",
                              "o:Update@2", "o:r1@2",    "render@2",   "o:r2@2",     "o:Update@3",
                              "o:r3@3",     "render@3"};
    EXPECT_EQ(j, expected);
    EXPECT_FALSE(p->IsRoutineRunning("FrameSteps"));
}

Routine Child(Probe* p) {
    p->Note("c0");
    co_await eng::Wait(0.1);
    p->Note("c1");
}

Routine Parent(Probe* p) {
    p->Note("p0");
    co_await Child(p);
    p->Note("p1");
    co_await eng::NextFrame();
    p->Note("p2");
}

TEST(Routines, AnAwaitedChildRunsAtOnceAndItsParentGoesOnWhenItEnds) {
    Journal j;
    Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
    auto* p = h.Obj("o").GetComponent<Probe>();
    p->onStart = [](Probe& self) { self.StartRoutine("Parent", Parent(&self)); };
    h.Step(6);
    // Update lines are dropped so that the expected list shows the routine order alone.
    std::erase_if(j, [](const std::string& s) { return s.find("Update") != std::string::npos; });
    // The child starts within the parent's own step, so p0 and c0 share frame 1. Its 0.1 s wait is
    // three frames, which gives c1 at 4, and the parent goes on in that same frame without losing
    // one. Its own NextFrame then gives p2 at 5.
    EXPECT_EQ(j, (Journal{"o:Enable@0", "o:Start@1", "o:p0@1", "o:c0@1", "o:c1@4", "o:p1@4", "o:p2@5"}));
    EXPECT_FALSE(p->IsRoutineRunning("Parent"));
}

// The name is taken by value so that the coroutine keeps its own copy. A reference to the caller's
// temporary string would dangle after the first wait. The loop has no exit, so it ends only when
// it is stopped or its owner goes away.
Routine EveryFrame(Probe* p, std::string name) {
    for (;;) {
        co_await eng::NextFrame();
        p->Note(name);
    }
}

Routine ParentOfEndless(Probe* p) {
    co_await EveryFrame(p, "child");
}

TEST(Routines, StopByNameStopsOnlyThatOneAndStopAllStopsEveryOne) {
    Journal j;
    Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
    auto* p = h.Obj("o").GetComponent<Probe>();
    // Started between frames, at frame 0, each routine runs up to its first wait at once and makes
    // its first note in frame 1.
    p->StartRoutine("A", EveryFrame(p, "a"));
    p->StartRoutine("B", EveryFrame(p, "b"));
    p->StartRoutine("C", ParentOfEndless(p));
    h.Step();
    EXPECT_EQ(Count(j, "o:a@1") + Count(j, "o:b@1") + Count(j, "o:child@1"), 3);

    p->StopRoutine("A");
    p->StopRoutine("C");  // takes its awaited child with it
    h.Step();
    EXPECT_EQ(Count(j, "o:a@2"), 0);
    EXPECT_EQ(Count(j, "o:child@2"), 0);
    EXPECT_EQ(Count(j, "o:b@2"), 1);
    EXPECT_TRUE(p->IsRoutineRunning("B"));

    // A stopped name can be started again. StopAllRoutines then comes before the next frame, so
    // neither the new A nor the old B may write a note in frame 3.
    p->StartRoutine("A", EveryFrame(p, "a"));
    p->StopAllRoutines();
    h.Step(2);
    for (const auto& line : j) {
        // The component itself is still alive and keeps updating; only the routine notes must be
        // missing.
        if (line.find("Update") != std::string::npos) continue;
        EXPECT_EQ(line.find("@3"), std::string::npos) << line;
    }
    EXPECT_EQ(h.scene().scheduler().RunningCount(), 0);
}

Routine StopsItself(Probe* p) {
    p->Note("before");
    co_await eng::NextFrame();
    // The routine is stopped while its own code is running, so its coroutine frame must survive
    // until control leaves it at the next wait. Freeing it here would pull the locals from under
    // the lines that follow.
    p->StopRoutine("Self");
    p->Note("after stop");  // runs to the next wait, then is gone
    co_await eng::NextFrame();
    p->Note("never");
}

TEST(Routines, ARoutineThatStopsItselfEndsAtItsNextWait) {
    Journal j;
    Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
    auto* p = h.Obj("o").GetComponent<Probe>();
    p->StartRoutine("Self", StopsItself(p));
    // It starts at frame 0, stops itself in frame 1 and would resume in frame 2 if the stop had
    // not held; the third step leaves room to see that.
    h.Step(3);
    EXPECT_EQ(Count(j, "o:after stop@1"), 1);
    EXPECT_EQ(Count(j, "o:never@2"), 0);
    EXPECT_FALSE(p->IsRoutineRunning("Self"));
}

// ---- delayed calls -----------------------------------------------------------------------

TEST(DelayedCalls, FireAfterTheirDelayAndCancelDropsAllOrOneByName) {
    enum class Cancel { None, All, GlowOnly };
    for (Cancel cancel : {Cancel::None, Cancel::All, Cancel::GlowOnly}) {
        Journal j;
        Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
        auto* p = h.Obj("o").GetComponent<Probe>();
        p->onStart = [&](Probe& self) {
            self.Invoke("GlowBack", 0.4, [&self] { self.Note("GlowBack"); });
            self.Invoke("SetFalse", 0.3, [&self] { self.Note("SetFalse"); });
        };
        // Start sets both calls in frame 1. The cancel comes after frame 2, while both are still
        // pending.
        h.Step(2);
        if (cancel == Cancel::All) p->CancelInvoke();
        if (cancel == Cancel::GlowOnly) p->CancelInvoke("GlowBack");
        // With GlowOnly the other call is still pending, so this also checks that the query goes
        // by name and not by whether anything at all is waiting.
        EXPECT_EQ(p->IsInvoking("GlowBack"), cancel == Cancel::None);
        h.Step(20);
        // Set at frame 1 (t = 1/30): 0.4 s later is frame 13, 0.3 s later frame 10.
        EXPECT_EQ(Count(j, "o:GlowBack@13"), cancel == Cancel::None ? 1 : 0);
        EXPECT_EQ(Count(j, "o:SetFalse@10"), cancel == Cancel::All ? 0 : 1);
        // The frames just before the due ones must be empty: a delay may not fire early.
        EXPECT_EQ(Count(j, "o:GlowBack@12") + Count(j, "o:SetFalse@9"), 0);
    }
}

TEST(DelayedCalls, OfADestroyedObjectNeverFireAndItsRoutinesStop) {
    Journal j;
    Harness h([&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "o"); });
    auto* p = h.Obj("o").GetComponent<Probe>();
    p->StartRoutine("Tick", EveryFrame(p, "tick"));
    // Set at frame 0, this would be due in frame 6. The test steps on to frame 11, so a call that
    // survived the destruction would show up. It would also run through a pointer to a component
    // that is gone.
    p->Invoke("Later", 0.2, [p] { p->Note("Later"); });
    h.Step();
    h.Obj("o").Destroy();
    h.Step(10);
    for (const auto& line : j) {
        EXPECT_EQ(line.find("Later"), std::string::npos);
        EXPECT_EQ(line.find("tick@2"), std::string::npos);
    }
}

// ---- pools -------------------------------------------------------------------------------

TEST(ObjectPool, HandsOutTheFirstFreeCopyGrowsByOneWhenAllAreBusyAndNeverShrinks) {
    int built = 0;
    // The builder counts its calls, so the test can tell a reused copy from a new one. The
    // counter, the template and the pool are declared before the harness, which keeps them alive
    // while the scene is.
    eng::ObjectTemplate fx{"Fx", [&built](Scene& s, SceneObject* parent) {
                               ++built;
                               return s.CreateObject("Fx", parent);
                           }};
    std::vector<SceneObject*> pool;
    Harness h([&](Scene& s) { eng::FillPool(s, pool, fx, 3); });
    ASSERT_EQ(pool.size(), 3u);
    for (auto* o : pool) EXPECT_FALSE(o->activeSelf());

    // Handing out a copy does not switch it on. A copy counts as free while it is inactive, so the
    // caller has to activate it, or the next request returns the same one.
    EXPECT_EQ(eng::GetPooled(h.scene(), pool, fx), pool[0]);
    pool[0]->SetActive(true);
    pool[2]->SetActive(true);
    EXPECT_EQ(eng::GetPooled(h.scene(), pool, fx), pool[1]);
    pool[1]->SetActive(true);

    // All three copies are active now, so one more is built and appended. It comes back inactive,
    // like the ones from the first fill.
    SceneObject* grown = eng::GetPooled(h.scene(), pool, fx);
    ASSERT_EQ(pool.size(), 4u);
    EXPECT_EQ(grown, pool[3]);
    EXPECT_FALSE(grown->activeSelf());
    EXPECT_EQ(built, 4);

    pool[1]->SetActive(false);  // played out: back in the pool
    EXPECT_EQ(eng::GetPooled(h.scene(), pool, fx), pool[1]);
    // With all four free again the search starts from the front, and the stepped frame shows that
    // idle copies are not trimmed.
    for (auto* o : pool) o->SetActive(false);
    h.Step();
    EXPECT_EQ(pool.size(), 4u);
    EXPECT_EQ(eng::GetPooled(h.scene(), pool, fx), pool[0]);
    EXPECT_EQ(built, 4);
}

// ---- scenes ------------------------------------------------------------------------------

Routine EndOfFrameLoop(Probe* p) {
    for (;;) {
        co_await eng::EndOfFrame();
        p->Note("eof");
    }
}

TEST(SceneLoad, ReplacesTheWholeSceneAtTheEndOfTheFrame) {
    Journal j;
    eng::Engine engine;
    int builtB = 0;
    engine.RegisterScene("A", [&](Scene& s) {
        auto* p = s.CreateObject("keeper")->AddComponent<Probe>(&j, "A");
        p->onStart = [](Probe& self) {
            self.StartRoutine("Tick", EveryFrame(&self, "tick"));
            self.StartRoutine("Eof", EndOfFrameLoop(&self));
            // Set in frame 1, this would be due in frame 31. The 40 further steps below go past
            // that, so a call left over from the old scene would be seen.
            self.Invoke("Later", 1.0, [&self] { self.Note("Later"); });
        };
        p->onUpdate = [](Probe& self) {
            // The request comes in the middle of frame 2, while this very probe is running.
            // Replacing the scene at once would destroy the object whose code is executing, so the
            // change has to wait for the frame's end.
            if (self.Frame() == 2) self.engine().LoadScene("B");
        };
    });
    engine.RegisterScene("B", [&](Scene& s) {
        ++builtB;
        j.push_back("build B");
        s.CreateObject("fresh")->AddComponent<Probe>(&j, "B");
    });
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    engine.StepFrame();
    engine.StepFrame();  // asks for B in its update

    EXPECT_EQ(engine.activeSceneName(), "B");
    EXPECT_EQ(builtB, 1);
    // The old scene finished its frame, then nothing of it ran again.
    const std::size_t built = IndexOf(j, "build B");
    // The tick resumes after the updates and the other note after rendering, so together they show
    // that the old scene got through the rest of its frame before B was built.
    EXPECT_LT(IndexOf(j, "A:tick@2"), built);
    EXPECT_LT(IndexOf(j, "A:eof@2"), built);
    for (int i = 0; i < 40; ++i) engine.StepFrame();
    // The check takes in every line tagged A, Disable and Destroy included, so any teardown hooks
    // of the old scene must run before B is built.
    for (std::size_t i = built; i < j.size(); ++i) EXPECT_EQ(j[i].rfind("A:", 0), std::string::npos) << j[i];
    EXPECT_EQ(engine.activeScene()->FindAny("keeper"), nullptr);
    EXPECT_EQ(engine.activeScene()->objects().size(), 1u);
    EXPECT_EQ(engine.activeScene()->scheduler().RunningCount(), 0);
}

TEST(SceneLoad, AnUnknownNameLogsOneErrorAndKeepsTheRunningScene) {
    Journal j;
    eng::Engine engine;
    engine.RegisterScene("A", [&](Scene& s) { s.CreateObject("o")->AddComponent<Probe>(&j, "A"); });
    ASSERT_TRUE(engine.LoadSceneNow("A"));
    // Set up after the good load, so only the lines caused by the bad requests are collected.
    LogCapture log;
    engine.LoadScene("Numorai");
    engine.StepFrame();
    EXPECT_FALSE(engine.LoadSceneNow("Numorai"));
    // A further frame shows that the failed request was dropped and is not tried, and logged,
    // again.
    engine.StepFrame();

    ASSERT_EQ(log.lines.size(), 2u);  // one per request
    for (auto& [level, line] : log.lines) {
        EXPECT_EQ(level, eng::LogLevel::Error);
        EXPECT_NE(line.find("Numorai"), std::string::npos) << line;
    }
    EXPECT_EQ(engine.activeSceneName(), "A");
    EXPECT_EQ(Count(j, "A:Update@2"), 1);
}

// ---- log ---------------------------------------------------------------------------------

// The bakes log from worker threads: a sink that keeps no lock of its own (it copies each line
// letter by letter into one buffer) must still receive every line whole, one at a time.
TEST(Log, LinesFromManyThreadsReachTheSinkWholeAndOneAtATime) {
    constexpr int kThreads = 8, kLines = 2000;
    const std::string filler(40, '.');
    // The longest line is 48 characters (w, one digit, a space, 40 dots, a space, up to four
    // digits) plus the newline. At 64 bytes a line the buffer cannot fill up and cut lines short.
    std::string buffer(std::size_t(kThreads) * kLines * 64, '\0');
    std::size_t used = 0;
    auto previous = eng::Log::SetSink([&](eng::LogLevel, std::string_view line) {
        for (char c : line)
            if (used < buffer.size()) buffer[used++] = c;
        if (used < buffer.size()) buffer[used++] = '\n';
    });
    {
        // A jthread joins in its destructor, so leaving this block waits for all the writers. Only
        // then may the sink be taken away and the buffer read.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&, t] {
                for (int n = 0; n < kLines; ++n)
                    eng::Log::Warning("w" + std::to_string(t) + " " + filler + " " + std::to_string(n));
            });
    }
    // The sink refers to locals of this test, so it must be replaced before they go out of scope.
    eng::Log::SetSink(previous);

    std::set<std::string> seen;
    std::size_t bad = 0, start = 0;
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos && end < used; start = end + 1) {
        const std::string line = buffer.substr(start, end - start);
        // The shortest valid line is 45 characters, hence more than 40 + 4. The first space must
        // begin the filler, and only digits may follow the last one; letters mixed in from another
        // thread break one of these.
        const bool whole = line.size() > filler.size() + 4 && line[0] == 'w' &&
                           line.find(" " + filler + " ") == line.find(' ') &&
                           line.find_first_not_of("0123456789", line.rfind(' ') + 1) == std::string::npos;
        // A repeated line counts as bad too, because insert reports false for it. Together with
        // the size check below, each of the 16000 lines must arrive exactly once.
        if (!whole || !seen.insert(line).second) ++bad;
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(seen.size(), std::size_t(kThreads) * kLines);
}

// The lock must not hang a sink that logs on its own (a sink that reports its own trouble):
// that line goes to stderr and the next line reaches the sink again.
TEST(Log, ASinkThatLogsDoesNotHang) {
    std::vector<std::string> lines;
    auto previous = eng::Log::SetSink([&](eng::LogLevel, std::string_view line) {
        lines.emplace_back(line);
        // Logs from inside the sink only for the first line, so the nested call is made once. Its
        // text must not appear in the lines collected, since it does not come back through the
        // sink.
        if (line == "first") eng::Log::Warning("from inside the sink");
    });
    eng::Log::Warning("first");
    eng::Log::Warning("second");
    eng::Log::SetSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

// ---- destruction -------------------------------------------------------------------------

TEST(Destroy, IsSweptAtTheEndOfTheFrameWithItsChildren) {
    Journal j;
    Harness h([&](Scene& s) {
        SceneObject* doomed = s.CreateObject("doomed");
        doomed->AddComponent<Probe>(&j, "doomed");
        s.CreateObject("kid", doomed)->AddComponent<Probe>(&j, "kid");
        s.CreateObject("killer")->AddComponent<Probe>(&j, "killer");
    });
    h.Step();
    bool stillListed = false;
    h.Obj("killer").GetComponent<Probe>()->onUpdate = [&](Probe& self) {
        SceneObject* doomed = self.scene().Find("doomed");
        // The callback runs in later frames too, when the object is already gone.
        if (!doomed) return;
        doomed->Destroy();
        EXPECT_EQ(self.scene().Find("doomed"), nullptr);  // gone for lookups at once
        // Looks through the scene's own list by address: lookups by name no longer find the
        // object, but it stays allocated until the sweep, so code still running in this frame can
        // hold its pointer.
        for (auto& o : self.scene().objects()) stillListed |= o.get() == doomed;
    };
    j.clear();
    h.Step();
    EXPECT_TRUE(stillListed);
    EXPECT_EQ(Count(j, "doomed:Disable@2"), 1);
    EXPECT_EQ(Count(j, "doomed:Destroy@2"), 1);
    EXPECT_EQ(Count(j, "kid:Destroy@2"), 1);
    EXPECT_EQ(h.scene().FindAny("doomed"), nullptr);
    EXPECT_EQ(h.scene().FindAny("kid"), nullptr);
    EXPECT_EQ(h.scene().objects().size(), 1u);
    j.clear();
    h.Step();
    // The next frame holds the killer's update and nothing else, so the hooks of the swept objects
    // are not run a second time.
    EXPECT_EQ(j, (Journal{"killer:Update@3"}));
}

// ---- random ------------------------------------------------------------------------------

TEST(Random, IntegersExcludeTheUpperBoundAndFloatsStayWithinBoth) {
    eng::Random r(7);
    struct IntCase {
        int lo, hi;
    };
    // The ranges cover a start at zero, one that crosses zero, one with a single value and a wide
    // one. With 4000 draws over at most 54 values, a missing value points to the range and not to
    // chance, and the fixed seed makes the result repeatable.
    for (IntCase c : {IntCase{0, 3}, IntCase{-2, 2}, IntCase{5, 6}, IntCase{0, 54}}) {
        std::set<int> seen;
        for (int i = 0; i < 4000; ++i) {
            const int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << "every value in [" << c.lo << ", " << c.hi << ")";
    }
    EXPECT_EQ(r.Range(4, 4), 4);  // an empty range gives its lower end
    EXPECT_EQ(r.Range(4, 1), 4);

    // Both start on the wrong side of the range, so the first draw replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.Range(0.25f, 0.75f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.75f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Each end zone is 0.001 wide in a range of 0.5, so about 40 of the 20000 draws should land in
    // it. A source that stayed short of an end would fail here.
    EXPECT_LT(lo, 0.251f);
    EXPECT_GT(hi, 0.749f);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, TheSameSeedGivesTheSameSequenceAndTheTwoSourcesDiffer) {
    eng::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int va = a.Range(0, 1000);
        EXPECT_EQ(va, b.Range(0, 1000));
        // A single equal draw from another seed is possible, so one difference in the hundred is
        // enough.
        differs |= va != c.Range(0, 1000);
        // Mixing both kinds of draw shows that a and b stay in step as long as they make the same
        // calls in the same order.
        EXPECT_EQ(a.Value(), b.Value());
    }
    EXPECT_TRUE(differs);

    eng::EngineConfig config;
    config.seed = 42;
    eng::Engine e1(config), e2(config);
    std::vector<int> game, looks;
    for (int i = 0; i < 20; ++i) {
        game.push_back(e1.random().Range(0, 1 << 30));
        // Only e1 draws from the cosmetic source. That e2's game numbers still match shows that
        // cosmetic draws do not shift the game's sequence.
        looks.push_back(e1.cosmeticRandom().Range(0, 1 << 30));
        EXPECT_EQ(game.back(), e2.random().Range(0, 1 << 30));
    }
    // Both sources come from one configured seed, yet they must not give the same numbers.
    EXPECT_NE(game, looks);
}

}  // namespace
