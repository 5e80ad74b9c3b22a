// The hands of the games' autoplayers: a player decides what to touch, the driver plays it out
// frame by frame through the engine's input queue as a finger would (a gesture of steps, each
// some frames after the one before), keeps the wait after it, watches for a stall and counts
// and reports the player's faults. Points are taken when the gesture is planned, so a touch
// goes where the object was drawn when the player looked.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "platform/InputEvent.h"

namespace eng {
class Engine;
class Player;
class SceneObject;
}  // namespace eng

namespace gesture {

using Type = plat::InputEvent::Type;

// Frames between the events of a gesture, as a quick finger makes them at 30 frames a second.
inline constexpr int kMinStepFrames = 2;
inline constexpr int kMaxStepFrames = 3;
// After a gesture a player looks at the result for a moment before the next one.
inline constexpr int kSettleFrames = 2;

struct Step {
    int delay = 0;  // frames after the step before (the first: after Start); 0: the same frame
    Type type = Type::PointerDown;
    eng::Vec2 at{0.0f};
};

class Driver {
public:
    // stallFrames: frames without progress before Stalled() answers true. A fault nobody
    // listens to (the owner's onFault unset) goes to the log when warnUnheard.
    Driver(eng::Engine& engine, eng::Player& owner, long stallFrames, bool warnUnheard);

    // ---- each frame
    // First thing in the player's frame: the re-tap guard counts by it.
    void CountFrame() { ++frames_; }
    long frames() const { return frames_; }
    // Counts one more frame without progress; true once there were more than stallFrames in a
    // row, and the count starts again.
    bool Stalled();
    // A gesture started and each event sent are progress; so is whatever else the player says is.
    void Progress() { idle_ = 0; }

    // ---- planning a gesture: Plan, steps, Start
    void Plan();
    void Add(int delay, Type type, eng::Vec2 at);
    // The point a touch on obj lands on: false (with a fault naming it by label, "cube (2, 3)")
    // when it has no point on the screen, a control covers it or the touch would land on
    // something else; false and no fault when there is no object at all.
    bool PointOn(eng::SceneObject* obj, const std::string& label, eng::Vec2& out);
    bool AddOn(eng::SceneObject* obj, const std::string& label, int delay, Type type);
    std::size_t planned() const { return steps_.size(); }
    eng::Vec2 lastPoint() const { return steps_.back().at; }
    // Plays the plan: the steps due now go out at once. True when that was all of it.
    bool Start();
    // A press and, a frame later, a release on a control, when the touch lands on it (no other
    // panel over it) and it was not tapped in the last retapFrames (its first tap may still be
    // playing out). Started when true.
    bool Tap(eng::SceneObject& control);

    // ---- playing
    bool Busy() const { return busy_; }
    // A step goes out on this frame's Advance.
    bool Due() const { return busy_ && wait_ <= 0; }
    Type nextType() const { return steps_[next_].type; }
    // Once a frame while busy; true when the last step went out.
    bool Advance();
    // The finger lifts where it was to touch next, and the rest of the gesture is dropped.
    void CutShort();
    // Frames to look at the result before the next decision.
    void Rest(int frames) { wait_ = frames; }
    // Once a frame when not busy: true (counting the frame off) while a rest lasts.
    bool Resting();
    // The scene is gone, and with it the gesture, the rest and the finger on it (no release is
    // sent: there is nothing left to receive it).
    void Cancel();

    // ---- a finger steered frame by frame
    void Send(Type type, eng::Vec2 at);
    // A release where the finger is, when it is down.
    void Lift();
    bool fingerDown() const { return fingerDown_; }
    eng::Vec2 finger() const { return finger_; }

    void Fault(const std::string& what);
    int faults() const { return faults_; }

    // Where the events go: the engine's input queue unless a test listens instead.
    std::function<void(const plat::InputEvent&)> sink;

private:
    eng::Engine& engine_;
    eng::Player& owner_;
    long stallFrames_;
    bool warnUnheard_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int wait_ = 0;
    bool busy_ = false;
    bool fingerDown_ = false;
    eng::Vec2 finger_{0.0f};
    std::string lastTap_;
    long lastTapFrame_ = -1000;
    long frames_ = 0;
    long idle_ = 0;
    int faults_ = 0;
};

}  // namespace gesture
