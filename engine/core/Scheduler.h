// The scene's stepped routines and delayed calls. The engine's frame resumes them at fixed
// points (see Engine.h); components start and stop them through their own methods.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace eng {

class Component;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs the routine at once up to its first wait, then keeps it until it ends or is stopped.
    void Start(Component* owner, std::string_view name, Routine routine, double now, int frame);
    void Stop(const Component* owner, std::string_view name);
    void StopAll(const Component* owner);
    bool IsRunning(const Component* owner, std::string_view name) const;
    int RunningCount() const;

    void Invoke(Component* owner, std::string_view name, double delay, std::function<void()> fn,
                double now, int frame, double repeat = -1);
    void CancelInvoke(const Component* owner);
    void CancelInvoke(const Component* owner, std::string_view name);
    bool IsInvoking(const Component* owner, std::string_view name) const;

    // Frame step: second and frame waits that are over, then delayed calls that are due.
    void ResumeWaits(double now, int frame);
    void RunDueInvokes(double now, int frame);
    // After the frame is drawn.
    void ResumeEndOfFrame(double now, int frame);
    // The game time the next routine or delayed call is due: -infinity when one waits for a
    // frame (the next one must run), infinity when nothing waits at all.
    double NextDueTime() const;

    // Drops everything that belongs to the owner (it is being destroyed).
    void Forget(const Component* owner);
    void Clear();

private:
    // Names are kept once per distinct name for the scheduler's whole life: starting a routine
    // by a name it has seen before copies nothing.
    static std::string_view Intern(std::string_view name);

    struct Entry {
        Component* owner = nullptr;
        std::string_view name;
        Routine::Handle handle;
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;
        int setFrame = 0;
        bool dead = false;
    };
    struct Delayed {
        Component* owner = nullptr;
        std::string_view name;
        std::function<void()> fn;
        double dueAt = 0;
        double repeat = -1;
        int setFrame = 0;
        bool dead = false;
    };

    // Resumes the innermost running child of the entry; returns when it waits again or ends.
    void Step(Entry& e, double now, int frame);
    static Routine::Handle Innermost(Routine::Handle h);
    static void DestroyChain(Routine::Handle h);
    void Sweep();

    std::vector<Entry> entries_;
    std::vector<Delayed> delayed_;
    int resuming_ = 0;  // >0 while entries are being stepped: removal is deferred
};

}  // namespace eng
