/*
 * Owns a scene's objects and systems and takes components through their callbacks. Objects made
 * during a build get OnEnable when the outermost build ends, then StartAndUpdate runs Start once
 * and Update each frame. Destruction is only a flag at first: the object stays allocated, skipped
 * by lookups and updates, until SweepDestroyed runs the last callbacks and frees it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/Scheduler.h"

namespace eng {

Scene::Scene(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), scheduler_(std::make_unique<Scheduler>()) {}

Scene::~Scene() {
    // Routines first: their frames may point at components. No callbacks on the way out, since
    // they would reach objects that are already gone.
    scheduler_->Clear();
    objects_.clear();
    systems_.clear();
}

SceneObject* Scene::CreateObject(std::string objectName, SceneObject* parent) {
    // The vector holds pointers, so the returned object keeps its address when the vector grows.
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(objectName), nextId_++));
    ++structureVersion_;
    SceneObject* obj = objects_.back().get();
    if (parent) obj->SetParent(parent);
    return obj;
}

SceneObject* Scene::Instantiate(const ObjectTemplate& tmpl, SceneObject* parent) {
    if (!tmpl.build) return nullptr;
    BeginBuild();
    SceneObject* root = tmpl.build(*this, parent);
    EndBuild();
    return root;
}

void Scene::EndBuild() {
    // Builds nest: an Instantiate inside a scene builder takes the depth from 1 to 2 and back, and
    // nothing fires until the builder's own EndBuild reaches 0. The loop goes by index because an
    // OnEnable may add objects.
    if (--building_ > 0) return;
    for (std::size_t i = 0; i < objects_.size(); ++i) FireEnable(*objects_[i]);
}

void Scene::FireEnable(SceneObject& obj) {
    if (!obj.activeInHierarchy_ || obj.destroyed_) return;
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (!c.enableCalled_ && c.enabled) {
            // Set before the call, so an OnEnable that instantiates something, and so comes back
            // here, is not called twice.
            c.enableCalled_ = true;
            c.OnEnable();
        }
    }
}

SceneObject* Scene::Find(std::string_view objectName) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name == objectName) return o.get();
    return nullptr;
}

SceneObject* Scene::FindAny(std::string_view objectName) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name == objectName) return o.get();
    return nullptr;
}

void Scene::AddSystem(std::type_index key, std::unique_ptr<SceneSystem> system) {
    systemIndex_[key] = system.get();
    // Keeps systems in rising priority, ties in order of arrival: a new 10 added to 0, 10, 20
    // lands just before the 20.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), system->Priority(),
                                [](int p, const std::unique_ptr<SceneSystem>& s) { return p < s->Priority(); });
    systems_.insert(pos, std::move(system));
}

void Scene::StartAndUpdate() {
    // The list is fixed before any callback runs, so components added by a Start or Update wait
    // for the next frame.
    updateList_.clear();
    for (auto& o : objects_) {
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        for (auto& c : o->components_)
            if (!c->started_ || !c->plainUpdate_) updateList_.push_back(c.get());
    }
    // Every pending Start runs before any Update of this frame.
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (c->started_ || !c->enabled || !c->owner_->activeInHierarchy_) continue;
        if (!c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
        c->started_ = true;
        c->Start();
    }
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        // Checked again here, since an earlier callback this frame may have disabled or destroyed
        // it.
        if (c->started_ && c->enabled && c->owner_->activeInHierarchy_ && !c->owner_->destroyed_) c->Update();
    }
}

bool Scene::Still() const {
    if (anyDestroyed_ || building_ > 0) return false;
    for (const auto& o : objects_) {
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        for (const auto& c : o->components_)
            if (c->enabled && (!c->started_ || !c->Resting())) return false;
    }
    for (const auto& s : systems_)
        if (s->Moving(*this)) return false;
    return true;
}

void Scene::RunRoutines(double now, int frame) {
    scheduler_->ResumeWaits(now, frame);
    scheduler_->RunDueInvokes(now, frame);
}

void Scene::RunEndOfFrame(double now, int frame) { scheduler_->ResumeEndOfFrame(now, frame); }

void Scene::NotifyActiveChanged(SceneObject& obj) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectActiveChanged(obj);
}

void Scene::ForgetComponent(Component& c) { scheduler_->Forget(&c); }

void Scene::SweepDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        for (auto& c : o->components_) {
            // OnDisable pairs with an earlier OnEnable; OnDestroy comes either way.
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            c->OnDestroy();
            scheduler_->Forget(c.get());
        }
        for (auto& s : systems_) s->OnObjectDestroyed(*o);
    }
    // Needs its own pass before the erase, because it reads the parent, which may be going too. A
    // destroyed parent's child list is left alone, as it goes with the parent.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        if (o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o.get());
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
    // Makes ComponentsOf rebuild its lists, which may still point at freed components.
    ++structureVersion_;
}

}  // namespace eng
