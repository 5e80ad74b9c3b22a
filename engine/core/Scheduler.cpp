#include "engine/core/Scheduler.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace eng {
namespace {
// Waits are written in seconds and run in whole frames; this keeps 3 x (1/30) >= 0.1.
constexpr double kTimeEpsilon = 1e-6;

// An object marked for destruction is gone for the game at once; its routines and delayed
// calls must not run in the rest of the frame before the sweep drops them.
bool OwnerGone(const Component* owner) { return owner && owner->gameObject().destroyed(); }
}  // namespace

Scheduler::~Scheduler() { Clear(); }

std::string_view Scheduler::Intern(std::string_view name) {
    // Per thread, like the scenes that use it; a set keeps each string where it is. Never
    // destroyed: a scene torn down at exit may still hold names.
    thread_local auto* names = new std::set<std::string, std::less<>>();
    auto it = names->find(name);
    if (it == names->end()) it = names->emplace(name).first;
    return *it;
}

Routine::Handle Scheduler::Innermost(Routine::Handle h) {
    while (h && h.promise().wait == WaitKind::Child && h.promise().child) h = h.promise().child;
    return h;
}

void Scheduler::DestroyChain(Routine::Handle h) {
    if (!h) return;
    DestroyChain(h.promise().child);
    h.promise().child = {};
    h.destroy();
}

void Scheduler::Step(Entry& e, double now, int frame) {
    ++resuming_;
    // Note: e may move if the vector grows while the routine runs; work through the index.
    const std::size_t index = static_cast<std::size_t>(&e - entries_.data());
    Routine::Handle root = e.handle;
    for (;;) {
        Routine::Handle h = Innermost(root);
        // A finished child hands control back to its parent at once, in the same frame.
        h.promise().wait = WaitKind::None;
        h.resume();
        Entry& cur = entries_[index];
        if (cur.dead) break;
        Routine::Handle inner = Innermost(root);
        auto& p = inner.promise();
        // A child just awaited has not run yet: it starts at once, in this same step.
        if (inner != h && !inner.done() && p.wait == WaitKind::None) continue;
        if (inner.done()) {
            if (inner == root) {
                cur.dead = true;
                break;
            }
            // Find the parent of the finished child and detach it.
            Routine::Handle parent = root;
            while (parent.promise().child != inner) parent = parent.promise().child;
            inner.destroy();
            parent.promise().child = {};
            continue;
        }
        cur.wait = p.wait;
        cur.setFrame = frame;
        cur.resumeAt = p.wait == WaitKind::Seconds ? now + p.seconds : now;
        break;
    }
    --resuming_;
}

void Scheduler::Start(Component* owner, std::string_view name, Routine routine, double now, int frame) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    entries_.push_back(Entry{owner, Intern(name), h, WaitKind::None, now, frame, false});
    Step(entries_.back(), now, frame);
    if (resuming_ == 0) Sweep();
}

void Scheduler::Stop(const Component* owner, std::string_view name) {
    for (auto& e : entries_)
        if (e.owner == owner && e.name == name) e.dead = true;
    if (resuming_ == 0) Sweep();
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.dead = true;
    if (resuming_ == 0) Sweep();
}

bool Scheduler::IsRunning(const Component* owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.dead && e.owner == owner && e.name == name; });
}

int Scheduler::RunningCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void Scheduler::Invoke(Component* owner, std::string_view name, double delay, std::function<void()> fn,
                       double now, int frame, double repeat) {
    delayed_.push_back(Delayed{owner, Intern(name), std::move(fn), now + delay, repeat, frame, false});
}

void Scheduler::CancelInvoke(const Component* owner) {
    for (auto& d : delayed_)
        if (d.owner == owner) d.dead = true;
}

void Scheduler::CancelInvoke(const Component* owner, std::string_view name) {
    for (auto& d : delayed_)
        if (d.owner == owner && d.name == name) d.dead = true;
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](const Delayed& d) { return !d.dead && d.owner == owner && d.name == name; });
}

void Scheduler::ResumeWaits(double now, int frame) {
    // Routines started during this pass wait for the next frame: only the ones present now run.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.setFrame >= frame || OwnerGone(e.owner)) continue;
        const bool due = (e.wait == WaitKind::NextFrame) ||
                         (e.wait == WaitKind::Seconds && now + kTimeEpsilon >= e.resumeAt);
        if (due) Step(entries_[i], now, frame);
    }
    Sweep();
}

void Scheduler::RunDueInvokes(double now, int frame) {
    const std::size_t count = delayed_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (delayed_[i].dead || delayed_[i].setFrame >= frame || OwnerGone(delayed_[i].owner)) continue;
        if (now + kTimeEpsilon < delayed_[i].dueAt) continue;
        std::function<void()> fn = delayed_[i].fn;
        if (delayed_[i].repeat >= 0) {
            delayed_[i].dueAt += std::max(delayed_[i].repeat, 1e-3);
        } else {
            delayed_[i].dead = true;
        }
        fn();  // may append to delayed_: only index access past this point
    }
    std::erase_if(delayed_, [](const Delayed& d) { return d.dead; });
}

void Scheduler::ResumeEndOfFrame(double now, int frame) {
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.wait != WaitKind::EndOfFrame || OwnerGone(e.owner)) continue;
        Step(entries_[i], now, frame);
    }
    Sweep();
}

double Scheduler::NextDueTime() const {
    double due = std::numeric_limits<double>::infinity();
    for (const Entry& e : entries_) {
        if (e.dead || OwnerGone(e.owner)) continue;
        if (e.wait != WaitKind::Seconds) return -std::numeric_limits<double>::infinity();
        due = std::min(due, e.resumeAt);
    }
    for (const Delayed& d : delayed_)
        if (!d.dead && !OwnerGone(d.owner)) due = std::min(due, d.dueAt);
    // Both are compared with the same allowance when they run.
    return due - kTimeEpsilon;
}

void Scheduler::Forget(const Component* owner) {
    StopAll(owner);
    CancelInvoke(owner);
    if (resuming_ == 0) std::erase_if(delayed_, [](const Delayed& d) { return d.dead; });
}

void Scheduler::Sweep() {
    if (resuming_ > 0) return;
    for (auto& e : entries_)
        if (e.dead) {
            DestroyChain(e.handle);
            e.handle = {};
        }
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void Scheduler::Clear() {
    for (auto& e : entries_) DestroyChain(e.handle);
    entries_.clear();
    delayed_.clear();
}

}  // namespace eng
