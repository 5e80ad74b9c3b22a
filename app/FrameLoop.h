// One frame of the host: drain the platform's events, hold still while the window is hidden
// or unfocused (no frames, sound muted), step the engine, present and pace to the target
// rate. Scripted runs and free play share it. A still screen in free play sleeps until the
// next event or the step on which a routine or delayed call is due; the frames it sleeps
// through are passed unrun, so game time keeps pace with the clock.
#pragma once
#include <functional>
#include <vector>

#include "platform/InputEvent.h"

namespace plat {
class Platform;
}
namespace eng {
class Engine;
class Mixer;
}  // namespace eng

namespace app {

class FrameLoop {
public:
    // paced: present and sleep to the engine's target frame rate (a window); headless runs
    // go as fast as they can.
    FrameLoop(plat::Platform& platform, eng::Engine& engine, eng::Mixer* mixer, bool paced);

    // Runs one frame; false when the run must end (window closed, frame limit reached).
    bool RunFrame();
    void SetFrameLimit(long frames) { limit_ = frames; }
    // Asked after each frame when set: false means nothing was drawn, so there is nothing to
    // present (the window keeps showing the frame before).
    std::function<bool()> frameDrawn;
    // Called when a frame has been presented, before the loop waits for the next one.
    std::function<void()> presented;
    // false: a paused frame returns at once instead of waiting for the focus to come back
    // (the browser calls a frame from its own callback and must never be held).
    bool waitWhilePaused = true;
    // The game steps 1/30 s at a time on every front end. Lockstep runs one step a frame
    // (headless, players and scripts, which act between steps); otherwise the real clock fills
    // an accumulator and a frame runs the steps it holds: none when early, the missed ones
    // when late (at most kMaxStepsPerFrame), so the same inputs on the same steps play the
    // same game in a window, in a browser and headless.
    bool lockstep = true;
    static constexpr int kMaxStepsPerFrame = 4;
    // Asked after every step: true ends the run there (no further step of this frame runs).
    std::function<bool()> stopAfterStep;
    // Forgets the real time since the last frame (the host did something else meanwhile).
    void Resync();
    // true: the loop sleeps through the frames of a still screen (a host that must never be
    // held gets back at once from a frame it slept through). Off for players and scripts,
    // which count the frames they act on.
    bool sleepWhenStill = false;
    bool paused() const { return paused_; }
    long framesRun() const { return framesRun_; }
    bool quit() const { return quit_; }

private:
    // Polls once; returns whether the game must stay paused.
    bool Poll(bool paused);
    // After a frame: how many steps of this still screen can pass unrun (0: none).
    void PlanStillSleep(bool drawn);
    // Before a frame: sleeps through the still steps planned, until an event comes, and
    // passes the ones the clock has gone by. false: still asleep, no frame to run (a host
    // that is never held).
    bool SleepWhileStill();

    plat::Platform& platform_;
    eng::Engine& engine_;
    eng::Mixer* mixer_;
    bool paced_;
    long limit_ = -1;
    long framesRun_ = 0;
    bool quit_ = false;
    bool paused_ = false;
    double last_ = 0;
    double owed_ = 0;  // real time not yet stepped
    bool gotInput_ = false;  // the last poll handed the engine an event
    int stillFrames_ = 0;    // frames in a row that ended still
    long stillSteps_ = 0;    // steps the planned sleep may cover, the due one included
    std::vector<plat::InputEvent> events_;
};

}  // namespace app
