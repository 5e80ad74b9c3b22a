#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/bullet/BulletWorld.h"

namespace eng {

struct PhysicsWorld::Entry {
    Collider* collider = nullptr;
    const BoxCollider* box = nullptr;
    const SphereCollider* sphere = nullptr;
    std::uint64_t serial = 0;
    std::size_t index = 0;  // in entries_
    bullet::BulletWorld::Body* body = nullptr;
    bool registered = true;
    bool inWorld = false;
    bool trigger = false;
    std::uint32_t group = 0;
    // What the Bullet body was last given.
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bullet::ShapeDesc shape;
};

namespace {

bullet::ShapeDesc ShapeOf(const BoxCollider* box, const SphereCollider* sphere, const Vec3& absScale) {
    bullet::ShapeDesc d;
    if (sphere) {
        d.kind = bullet::ShapeDesc::Kind::Sphere;
        d.radius = std::abs(sphere->radius) * std::max({absScale.x, absScale.y, absScale.z});
    } else {
        d.kind = bullet::ShapeDesc::Kind::Box;
        d.halfExtents = glm::abs(box->size) * absScale * 0.5f;
    }
    return d;
}

std::uint32_t GroupOf(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
    return 1u << (static_cast<unsigned>(layer) & 31u);
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

PhysicsWorld::PhysicsWorld() : backend_(std::make_unique<bullet::BulletWorld>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Normally every collider has left already (objects die before their scene's systems).
    for (auto& e : entries_) {
        e->collider->world_ = nullptr;
        e->collider->backendHandle = nullptr;
    }
}

PhysicsWorld::Entry* PhysicsWorld::Find(const Collider& c) const {
    return c.world_ == this ? static_cast<Entry*>(c.backendHandle) : nullptr;
}

void PhysicsWorld::Add(Collider& c) {
    if (Entry* known = Find(c)) {
        SyncEntry(*known);
        return;
    }
    assert(!c.world_ && "a collider belongs to one world");
    auto e = std::make_unique<Entry>();
    e->box = dynamic_cast<const BoxCollider*>(&c);
    e->sphere = dynamic_cast<const SphereCollider*>(&c);
    if (!e->box && !e->sphere) return;  // a bare Collider has no shape to find
    e->collider = &c;
    e->serial = nextSerial_++;
    e->index = entries_.size();
    e->shape = ShapeOf(e->box, e->sphere, Vec3(1.0f));
    e->body = backend_->CreateBody(e.get(), e->shape, e->position, e->rotation);
    c.world_ = this;
    c.backendHandle = e.get();
    entries_.push_back(std::move(e));
    SyncEntry(*entries_.back());
}

void PhysicsWorld::Remove(Collider& c) {
    Entry* e = Find(c);
    if (!e) return;
    Leave(*e);
    backend_->DestroyBody(e->body);
    e->body = nullptr;
    e->registered = false;
    c.world_ = nullptr;
    c.backendHandle = nullptr;
    const std::size_t i = e->index;
    assert(i < entries_.size() && entries_[i].get() == e);
    std::unique_ptr<Entry> owned = std::move(entries_[i]);
    if (i + 1 != entries_.size()) {
        entries_[i] = std::move(entries_.back());
        entries_[i]->index = i;
    }
    entries_.pop_back();
    // A contact still waiting to be delivered may point at it.
    if (delivering_) retired_.push_back(std::move(owned));
}

void PhysicsWorld::Refresh(Collider& c) {
    if (Entry* e = Find(c)) SyncEntry(*e);
}

int PhysicsWorld::CollidersInWorld() {
    Sync();
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return e->inWorld; }));
}

void PhysicsWorld::Leave(Entry& e) {
    if (!e.inWorld) return;
    backend_->RemoveFromWorld(e.body);
    e.inWorld = false;
    if (e.trigger) --activeTriggers_;
    DropPairsOf(e.serial);
}

void PhysicsWorld::DropPairsOf(std::uint64_t serial) {
    std::erase_if(touching_, [serial](const Pair& p) { return p.key.a == serial || p.key.b == serial; });
}

void PhysicsWorld::Sync() {
    for (std::size_t i = 0; i < entries_.size(); ++i) SyncEntry(*entries_[i]);
}

void PhysicsWorld::SyncEntry(Entry& e) {
    Collider& c = *e.collider;
    SceneObject& obj = c.gameObject();
    if (!c.enabled || !obj.activeInHierarchy() || obj.destroyed()) {
        Leave(e);
        return;
    }
    const Transform& t = obj.transform;
    const Vec3 position = Vec3(t.WorldMatrix() * Vec4(c.center, 1.0f));
    const Quat rotation = t.rotation();
    const bullet::ShapeDesc shape = ShapeOf(e.box, e.sphere, glm::abs(t.lossyScale()));
    if (!(shape == e.shape)) {
        backend_->SetShape(e.body, shape);
        e.shape = shape;
    }
    if (position != e.position || rotation != e.rotation) {
        backend_->SetPose(e.body, position, rotation);
        e.position = position;
        e.rotation = rotation;
    }
    const std::uint32_t group = GroupOf(obj.layer);
    if (!e.inWorld || group != e.group || c.isTrigger != e.trigger) {
        if (e.inWorld && e.trigger) --activeTriggers_;
        backend_->AddToWorld(e.body, group, c.isTrigger);
        e.inWorld = true;
        e.group = group;
        e.trigger = c.isTrigger;
        if (e.trigger) ++activeTriggers_;
    }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask) {
    const float len = glm::length(ray.direction);
    if (!(len > 0) || !(maxDistance > 0) || !Finite(ray.origin) || !Finite(ray.direction)) return std::nullopt;
    Sync();
    const Vec3 dir = ray.direction / len;
    // An endless ray is cut at the far side of everything there is, which keeps Bullet's
    // hit fraction precise.
    const float reach = backend_->ReachFrom(ray.origin);
    if (reach <= 0) return std::nullopt;
    const float distance = std::min(maxDistance, reach + 1.0f);
    auto hit = backend_->RayCast(ray.origin, ray.origin + dir * distance, layerMask);
    if (!hit) return std::nullopt;
    const Entry* e = static_cast<const Entry*>(hit->user);
    RaycastHit out;
    out.collider = e->collider;
    out.object = &e->collider->gameObject();
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = glm::length(hit->point - ray.origin);
    return out;
}

void PhysicsWorld::OnPhysics(Scene&, float dt) {
    Sync();
    // Nothing can touch anything without a trigger (or, later, a rigid body).
    if (activeTriggers_ == 0 && touching_.empty()) return;
    backend_->Step(dt);

    rawPairs_.clear();
    backend_->TouchingPairs(rawPairs_);
    nowTouching_.clear();
    for (auto [ua, ub] : rawPairs_) {
        Entry* a = static_cast<Entry*>(ua);
        Entry* b = static_cast<Entry*>(ub);
        if (&a->collider->gameObject() == &b->collider->gameObject()) continue;
        if (a->serial > b->serial) std::swap(a, b);
        nowTouching_.push_back(Pair{PairKey{a->serial, b->serial}, a, b});
    }
    const auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
    std::sort(nowTouching_.begin(), nowTouching_.end(), byKey);
    nowTouching_.erase(std::unique(nowTouching_.begin(), nowTouching_.end(),
                                   [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                       nowTouching_.end());

    // Exits before enters, each in a fixed order, so a replay calls back the same way.
    changes_.clear();
    const auto addMissing = [&](const std::vector<Pair>& from, const std::vector<Pair>& in, Change change) {
        std::size_t k = 0;
        for (const Pair& p : from) {
            while (k < in.size() && in[k].key < p.key) ++k;
            if (k == in.size() || !(in[k].key == p.key)) changes_.emplace_back(p, change);
        }
    };
    addMissing(touching_, nowTouching_, Change::Exit);
    addMissing(nowTouching_, touching_, Change::Enter);
    touching_.swap(nowTouching_);
    if (changes_.empty()) return;

    delivering_ = true;
    for (const auto& [pair, change] : changes_) Deliver(pair, change);
    delivering_ = false;
    retired_.clear();
}

void PhysicsWorld::Deliver(const Pair& pair, Change change) {
    const bool trigger = pair.first->trigger || pair.second->trigger;
    if (!trigger && change == Change::Exit) return;  // there is no collision-exit call
    const auto tell = [&](Entry* self, Entry* other) {
        // An earlier call may have switched either one off.
        if (!self->registered || !self->inWorld || !other->registered || !other->inWorld) return;
        SceneObject& me = self->collider->gameObject();
        SceneObject& them = other->collider->gameObject();
        for (std::size_t k = 0; k < me.components().size(); ++k) {
            Component* comp = me.components()[k].get();
            if (!comp->enabled || !me.activeInHierarchy()) continue;
            if (!trigger)
                comp->OnCollisionEnter(them);
            else if (change == Change::Enter)
                comp->OnTriggerEnter(them);
            else
                comp->OnTriggerExit(them);
        }
    };
    tell(pair.first, pair.second);
    tell(pair.second, pair.first);
}

}  // namespace eng
