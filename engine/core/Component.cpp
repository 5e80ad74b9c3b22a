/*
 * Forwards a component's requests to the scene and engine it belongs to, keeping no state of its
 * own. Each call goes through owner_, which starts out null, so none can be used in a component's
 * constructor. Routines and delayed calls are started on the scene's scheduler under this
 * component and a name, along with the engine's current time and frame count.
 */
#include "engine/core/Component.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scheduler.h"

namespace eng {

Transform& Component::transform() const { return owner_->transform; }
Scene& Component::scene() const { return owner_->scene(); }
Engine& Component::engine() const { return owner_->scene().engine(); }
float Component::DeltaTime() const { return engine().time().deltaTime; }
double Component::TimeNow() const { return engine().time().time; }
Random& Component::random() const { return engine().random(); }
Random& Component::cosmeticRandom() const { return engine().cosmeticRandom(); }

// The engine holds the store as a pointer, but callers get a reference, so it must be set before
// the first call; the assert checks that only in builds without NDEBUG.
Prefs& Component::prefs() const {
    assert(engine().prefs && "the host sets the preference store before any scene runs");
    return *engine().prefs;
}

void Component::StartRoutine(std::string_view name, Routine routine) {
    const Time& t = engine().time();
    scene().scheduler().Start(this, name, std::move(routine), t.time, t.frameCount);
}

void Component::StopRoutine(std::string_view name) { scene().scheduler().Stop(this, name); }
void Component::StopAllRoutines() { scene().scheduler().StopAll(this); }
bool Component::IsRoutineRunning(std::string_view name) const { return owner_->scene().scheduler().IsRunning(this, name); }

void Component::Invoke(std::string_view name, double delaySeconds, std::function<void()> fn) {
    const Time& t = engine().time();
    scene().scheduler().Invoke(this, name, delaySeconds, std::move(fn), t.time, t.frameCount);
}

void Component::InvokeRepeating(std::string_view name, double delaySeconds, double repeatSeconds,
                                std::function<void()> fn) {
    const Time& t = engine().time();
    // Differs from Invoke only in the trailing repeatSeconds, so CancelInvoke and IsInvoking take
    // the same names for both kinds.
    scene().scheduler().Invoke(this, name, delaySeconds, std::move(fn), t.time, t.frameCount, repeatSeconds);
}

void Component::CancelInvoke() { scene().scheduler().CancelInvoke(this); }
void Component::CancelInvoke(std::string_view name) { scene().scheduler().CancelInvoke(this, name); }
bool Component::IsInvoking(std::string_view name) const { return owner_->scene().scheduler().IsInvoking(this, name); }

}  // namespace eng
