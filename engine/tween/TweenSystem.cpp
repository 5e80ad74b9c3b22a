/*
 * Keeps the running tweens in one list and advances them by the frame time, writing positions and
 * colours straight into the objects. Finishing, cancelling, switching off and destroying just mark
 * an entry dead; OnAdvance removes the dead ones once its loop is over. That keeps the indexes
 * valid while callbacks run, though a callback may start or cancel tweens.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"

namespace eng {

int TweenSystem::AddMove(SceneObject& obj, Vec3 target, float seconds, Ease ease,
                         std::function<void()> onComplete) {
    Entry e;
    e.id = nextId_++;
    e.kind = Kind::Move;
    e.object = &obj;
    // The start is taken now, not at the first frame. Two moves of one object both run, and the
    // later entry wins each frame because it writes last.
    e.fromPos = obj.transform.position();
    e.toPos = target;
    e.seconds = seconds;
    e.ease = ease;
    e.onComplete = std::move(onComplete);
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

int TweenSystem::AddColor(Image& image, eng::Color target, float seconds, std::function<void()> onComplete) {
    Entry e;
    e.id = nextId_++;
    e.kind = Kind::Color;
    // Storing the image's object lets destruction, switching off and CancelAll treat both kinds
    // alike.
    e.object = &image.gameObject();
    e.image = &image;
    e.fromColor = image.color;
    e.toColor = target;
    e.seconds = seconds;
    e.onComplete = std::move(onComplete);
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

// At the end the target itself is assigned, so no rounding error remains. Before that, a move from
// 0 to 10 with QuadIn at t 0.5 stands at 2.5.
void TweenSystem::Apply(Entry& e, float t) {
    const bool end = t >= 1;
    if (e.kind == Kind::Move) {
        const float f = EaseValue(e.ease, t);
        e.object->transform.SetPosition(end ? e.toPos : e.fromPos + (e.toPos - e.fromPos) * f);
    } else {
        e.image->color = end ? e.toColor : eng::Color::Lerp(e.fromColor, e.toColor, EaseValue(e.ease, t));
    }
}

void TweenSystem::OnAdvance(Scene&, float dt) {
    // Tweens started by a callback below are appended and wait for the next frame. Entries
    // are re-read by index after every callback, since appending may move them.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].dead) continue;
        Entry& e = entries_[i];
        if (!e.object->activeInHierarchy()) {
            // Started on an object that was already off.
            Apply(e, 1);
            e.dead = true;
            continue;
        }
        e.elapsed += dt;
        // A zero or broken duration finishes in its first frame.
        const float t = e.seconds > 0 ? std::min(1.0f, e.elapsed / e.seconds) : 1.0f;
        Apply(e, t);
        if (t < 1) continue;
        // Marked before the callback runs, so IsRunning is already false inside it.
        e.dead = true;
        // Moved out of the entry because a callback that adds a tween may reallocate the list; e
        // must not be used after the call.
        std::function<void()> done = std::move(e.onComplete);
        if (done) done();
    }
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

// The object pointer stays in the entry but is not followed again, since dead entries are skipped.
void TweenSystem::OnObjectDestroyed(SceneObject& obj) {
    for (auto& e : entries_)
        if (e.object == &obj) e.dead = true;
}

void TweenSystem::OnObjectActiveChanged(SceneObject& obj) {
    if (obj.activeInHierarchy()) return;
    for (auto& e : entries_) {
        if (e.dead || e.object != &obj) continue;
        // Applied while the object still exists, so a fade or move halted here rests at its
        // target.
        Apply(e, 1);
        e.dead = true;
    }
}

void TweenSystem::Cancel(int id) {
    for (auto& e : entries_)
        if (e.id == id) e.dead = true;
}

void TweenSystem::CancelAll(const SceneObject& obj) {
    for (auto& e : entries_)
        if (e.object == &obj) e.dead = true;
}

// Dead entries stay listed until the next OnAdvance, so the list's size would count too many.
int TweenSystem::RunningCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

bool TweenSystem::IsRunning(int id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.dead; });
}

}  // namespace eng
