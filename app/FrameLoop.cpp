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
        else engine_.QueueEvent(OnReplayGrid(e));
    }
    return paused;
}

void FrameLoop::Resync() {
    last_ = platform_.Now();
    owed_ = 0;
}

bool FrameLoop::RunFrame() {
    if (quit_ || (limit_ >= 0 && framesRun_ >= limit_)) return false;
    const bool pausedBefore = paused_;
    paused_ = Poll(paused_);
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
        if (steps > 0 && (!frameDrawn || frameDrawn())) {
            platform_.Present();
            if (presented) presented();
        }
        // Lockstep keeps the target rate; otherwise sleep until the next step is due.
        const double budget = lockstep ? 1.0 / std::max(1, engine_.targetFrameRate) : step - owed_;
        const double spent = platform_.Now() - now;
        if (spent < budget) platform_.Sleep(budget - spent);
    }
    return true;
}

}  // namespace app
