#include "app/FrameLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Replay.h"
#include "platform/Platform.h"

namespace app {
namespace {
// A frame after a long stall (a debugger, a slow disk) must not make the game leap.
constexpr double kMaxFrameSeconds = 0.1;
constexpr double kPausedPollSeconds = 0.05;
// A state still at the end of one frame may still settle in the next (a view that mirrors
// what a routine set after it updated): only a second still frame proves it.
constexpr int kStillFramesBeforeSleep = 2;
// Nothing due at all: the sleep is still cut into pieces this long, which costs nothing.
constexpr long kLongestStillSteps = 30L * 3600;

// A touch to an eighth of a pixel, as a replay keeps it cheaply; nobody feels the difference.
plat::InputEvent OnReplayGrid(plat::InputEvent e) {
    e.x = eng::ReplayPosition(e.x);
    e.y = eng::ReplayPosition(e.y);
    return e;
}
}  // namespace

FrameLoop::FrameLoop(plat::Platform& platform, eng::Engine& engine, eng::Mixer* mixer, bool paced)
    : platform_(platform), engine_(engine), mixer_(mixer), paced_(paced), last_(platform.Now()) {}

bool FrameLoop::Poll(bool paused) {
    using T = plat::InputEvent::Type;
    events_.clear();
    platform_.PollEvents(events_);
    for (const auto& e : events_) {
        if (e.type == T::Quit) quit_ = true;
        else if (e.type == T::FocusLost) paused = true;
        else if (e.type == T::FocusGained) paused = false;
        else {
            engine_.QueueEvent(OnReplayGrid(e));
            gotInput_ = true;
        }
    }
    return paused;
}

void FrameLoop::Resync() {
    last_ = platform_.Now();
    owed_ = 0;
}

void FrameLoop::PlanStillSleep(bool drawn) {
    stillSteps_ = 0;
    const std::optional<double> due = engine_.StillUntil();
    stillFrames_ = (due && !drawn) ? stillFrames_ + 1 : 0;
    if (stillFrames_ < kStillFramesBeforeSleep) return;
    const double step = engine_.config().frameSeconds;
    const double ahead = (*due - engine_.time().time) / step;
    long steps = std::isfinite(ahead) ? static_cast<long>(std::ceil(ahead)) : kLongestStillSteps;
    steps = std::clamp(steps, 1L, kLongestStillSteps);
    if (limit_ >= 0) steps = std::min(steps, limit_ - framesRun_);
    if (steps > 1) stillSteps_ = steps;
}

bool FrameLoop::SleepWhileStill() {
    if (stillSteps_ <= 1) return true;
    const double step = engine_.config().frameSeconds;
    const double wakeAt = last_ + static_cast<double>(stillSteps_) * step;
    // A window that lost its kept picture (uncovered, the copy failed) owes a whole frame.
    const auto woken = [this] { return gotInput_ || paused_ || quit_ || !platform_.BackBufferHoldsFrame(); };
    if (!waitWhilePaused && !woken() && platform_.Now() < wakeAt) return false;
    for (double left = wakeAt - platform_.Now(); left > 0 && !woken(); left = wakeAt - platform_.Now()) {
        platform_.WaitForEvent(left);
        paused_ = Poll(paused_);
    }
    // The steps the clock has passed, less the one about to run; never the one due.
    const double elapsed = (platform_.Now() - last_) / step;
    const long passed = std::clamp(static_cast<long>(std::floor(elapsed)) - 1, 0L, stillSteps_ - 1);
    stillSteps_ = 0;
    if (passed == 0) return true;
    engine_.PassStillFrames(static_cast<int>(passed));
    framesRun_ += passed;
    last_ += static_cast<double>(passed) * step;
    return true;
}

bool FrameLoop::RunFrame() {
    if (quit_ || (limit_ >= 0 && framesRun_ >= limit_)) return false;
    const bool pausedBefore = paused_;
    gotInput_ = false;
    paused_ = Poll(paused_);
    if (!SleepWhileStill()) return !quit_;
    const bool wasPaused = paused_ || pausedBefore;
    if (paused_ && !waitWhilePaused) {
        if (mixer_) mixer_->SetPaused(true);
        return !quit_;
    }
    while (paused_ && !quit_) {
        if (mixer_) mixer_->SetPaused(true);
        platform_.Sleep(kPausedPollSeconds);
        paused_ = Poll(true);
    }
    // The time spent paused is not game time.
    if (wasPaused) last_ = platform_.Now();
    if (mixer_) mixer_->SetPaused(false);
    if (quit_) return false;

    const double now = platform_.Now();
    const double step = engine_.config().frameSeconds;
    int steps = 1;
    if (!lockstep) {
        owed_ += std::clamp(now - last_, 0.0, kMaxFrameSeconds);
        steps = std::min(static_cast<int>(std::floor(owed_ / step + 1e-9)), kMaxStepsPerFrame);
        owed_ = std::max(0.0, owed_ - steps * step);
        // Further behind than the cap: the rest is dropped, not caught up later in a rush.
        if (owed_ >= step) owed_ = std::fmod(owed_, step);
    }
    last_ = now;
    for (int i = 0; i < steps; ++i) {
        if (limit_ >= 0 && framesRun_ >= limit_) break;
        engine_.StepFrame(step);
        ++framesRun_;
        if (stopAfterStep && stopAfterStep()) {
            quit_ = true;
            break;
        }
    }
    if (paced_) {
        const bool drawn = steps > 0 && (!frameDrawn || frameDrawn());
        if (drawn) {
            platform_.Present();
            if (presented) presented();
        }
        // Only a frame that stepped says whether the screen stands still.
        if (sleepWhenStill && steps > 0) PlanStillSleep(frameDrawn && drawn);
        // Lockstep keeps the target rate; otherwise sleep until the next step is due.
        const double budget = lockstep ? 1.0 / std::max(1, engine_.targetFrameRate) : step - owed_;
        const double spent = platform_.Now() - now;
        if (spent < budget) platform_.Sleep(budget - spent);
    } else if (sleepWhenStill && steps > 0) {
        PlanStillSleep(frameDrawn && frameDrawn());
    }
    return true;
}

}  // namespace app
