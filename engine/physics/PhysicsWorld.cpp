/*
 * Keeps one entry per collider, tying the scene object to a Bullet body and remembering what that
 * body was last given. SyncEntry compares the two and passes on only the differences; ray casts,
 * velocity changes, pushes and the physics step run it first, so they work on current poses.
 * OnPhysics then steps Bullet, writes moved poses back to the transforms, and compares the
 * touching pairs with those of the step before to decide which callbacks to make. The callbacks
 * may remove colliders, so removed entries stay allocated until delivery ends.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/BulletWorld.h"

namespace eng {

// Held by unique_ptr so its address survives reordering of entries_: the collider's backendHandle,
// the rigid body's entry_, the Bullet body's user pointer and the Pair lists all point straight at
// it.
struct PhysicsWorld::Entry {
    Collider* collider = nullptr;
    const BoxCollider* box = nullptr;
    const SphereCollider* sphere = nullptr;
    const CylinderCollider* cylinder = nullptr;
    const RampCollider* ramp = nullptr;
    Rigidbody* rb = nullptr;  // moves this collider's body
    // Taken from a counter and not reused, so it names a pair reliably and sorts pairs in the
    // order colliders were added, unlike index, which changes on removal.
    std::uint64_t serial = 0;
    std::size_t index = 0;  // in entries_
    bullet::BulletWorld::Body* body = nullptr;
    // False once Remove has run; collider may then dangle and must not be read.
    bool registered = true;
    bool inWorld = false;
    // The flag as last synced, which may lag behind the collider's isTrigger until the next sync.
    bool trigger = false;
    std::uint32_t group = 0;
    // What the Bullet body was last given.
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bullet::ShapeDesc shape;
    // Empty for a collider that stands still, set for a dynamic or kinematic one.
    std::optional<bullet::MotionDesc> motion;
    // The local poses of the object and its parents, and the collider's centre, when position
    // and rotation were last worked out: while they all stay, so does the world pose, and
    // the matrices up the chain need not be multiplied again (a ray cast syncs every collider).
    struct Link {
        const SceneObject* object = nullptr;
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
    };
    // Starts with the object itself and ends with its topmost parent.
    std::vector<Link> chain;
    Vec3 center{0.0f};
    // False on a new entry, which forces the first sync to work out the pose.
    bool chainKnown = false;
};

namespace {

struct Shapes {
    const BoxCollider* box = nullptr;
    const SphereCollider* sphere = nullptr;
    const CylinderCollider* cylinder = nullptr;
    const RampCollider* ramp = nullptr;
};

// Precondition: one of the pointers is set, as the box branch dereferences without a test.
// Negative sizes count as positive. A cylinder of radius 0.5 and height 2 at scale (2, 3, 1) gets
// r = 0.5 * 2 = 1 and half extents (1, 3, 1).
bullet::ShapeDesc ShapeOf(const Shapes& of, const Vec3& absScale) {
    bullet::ShapeDesc d;
    if (const SphereCollider* sphere = of.sphere) {
        d.kind = bullet::ShapeDesc::Kind::Sphere;
        d.radius = std::abs(sphere->radius) * std::max({absScale.x, absScale.y, absScale.z});
    } else if (const CylinderCollider* cylinder = of.cylinder) {
        d.kind = bullet::ShapeDesc::Kind::Cylinder;
        const float r = std::abs(cylinder->radius) * std::max(absScale.x, absScale.z);
        d.halfExtents = Vec3(r, std::abs(cylinder->height) * absScale.y * 0.5f, r);
    } else if (const RampCollider* ramp = of.ramp) {
        d.kind = bullet::ShapeDesc::Kind::Ramp;
        d.halfExtents = glm::abs(ramp->size) * absScale * 0.5f;
    } else {
        const BoxCollider* box = of.box;
        d.kind = bullet::ShapeDesc::Kind::Box;
        d.halfExtents = glm::abs(box->size) * absScale * 0.5f;
    }
    return d;
}

// Layer 3 gives 8. The & 31 keeps the shift defined when asserts are compiled out.
std::uint32_t GroupOf(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
    return 1u << (static_cast<unsigned>(layer) & 31u);
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A snapshot of plain values, so SyncEntry notices an edited Rigidbody field by comparing it with
// the last one.
bullet::MotionDesc MotionOf(const Rigidbody& rb) {
    bullet::MotionDesc m;
    m.kinematic = rb.isKinematic;
    m.mass = rb.mass;
    m.gravity = rb.useGravity;
    m.linearDamping = rb.drag;
    m.angularDamping = rb.angularDrag;
    m.restitution = rb.bounciness;
    m.friction = rb.friction;
    return m;
}

Vec3 CentreIn(const Transform& t, const Vec3& center) { return Vec3(t.WorldMatrix() * Vec4(center, 1.0f)); }

}  // namespace

PhysicsWorld::PhysicsWorld() : backend_(std::make_unique<bullet::BulletWorld>()) {}

// Clearing the back pointers makes a collider or rigid body that outlives the world read as
// unregistered, instead of pointing at freed entries.
PhysicsWorld::~PhysicsWorld() {
    // Normally every collider has left already (objects die before their scene's systems).
    for (auto& e : entries_) {
        e->collider->world_ = nullptr;
        e->collider->backendHandle = nullptr;
        if (e->rb) {
            e->rb->world_ = nullptr;
            e->rb->entry_ = nullptr;
        }
    }
}

// The world_ test comes before the cast, so a handle that belongs to another world is not taken
// for one of ours.
PhysicsWorld::Entry* PhysicsWorld::Find(const Collider& c) const {
    return c.world_ == this ? static_cast<Entry*>(c.backendHandle) : nullptr;
}

PhysicsWorld::Entry* PhysicsWorld::Find(const Rigidbody& rb) const {
    return rb.world_ == this ? static_cast<Entry*>(rb.entry_) : nullptr;
}

// Adding a collider twice is harmless: the second call only syncs it.
void PhysicsWorld::Add(Collider& c) {
    if (Entry* known = Find(c)) {
        SyncEntry(*known);
        return;
    }
    assert(!c.world_ && "a collider belongs to one world");
    auto e = std::make_unique<Entry>();
    e->box = dynamic_cast<const BoxCollider*>(&c);
    e->sphere = dynamic_cast<const SphereCollider*>(&c);
    e->cylinder = dynamic_cast<const CylinderCollider*>(&c);
    e->ramp = dynamic_cast<const RampCollider*>(&c);
    if (!e->box && !e->sphere && !e->cylinder && !e->ramp) return;  // a bare Collider has no shape to find
    e->collider = &c;
    e->serial = nextSerial_++;
    e->index = entries_.size();
    // A provisional shape at scale 1; the SyncEntry at the end replaces it if the object's scale
    // calls for another.
    e->shape = ShapeOf({e->box, e->sphere, e->cylinder, e->ramp}, Vec3(1.0f));
    // The entry goes in as the body's user pointer, which is how ray hits and touching pairs lead
    // back to it.
    e->body = backend_->CreateBody(e.get(), e->shape, e->position, e->rotation);
    c.world_ = this;
    c.backendHandle = e.get();
    // A body that already drives another collider is left alone, so further colliders on the
    // object stay still.
    if (Rigidbody* rb = c.gameObject().GetComponent<Rigidbody>(); rb && !rb->world_) {
        e->rb = rb;
        rb->world_ = this;
        rb->entry_ = e.get();
    }
    entries_.push_back(std::move(e));
    SyncEntry(*entries_.back());
}

// Leave must come first: it needs the body and the motion to put the counters right. Clearing the
// rigid body's links lets a later Add or Attach link it again.
void PhysicsWorld::Remove(Collider& c) {
    Entry* e = Find(c);
    if (!e) return;
    Leave(*e);
    backend_->DestroyBody(e->body);
    e->body = nullptr;
    e->registered = false;
    c.world_ = nullptr;
    c.backendHandle = nullptr;
    if (e->rb) {
        e->rb->world_ = nullptr;
        e->rb->entry_ = nullptr;
        e->rb = nullptr;
    }
    const std::size_t i = e->index;
    assert(i < entries_.size() && entries_[i].get() == e);
    // Take ownership out before the slot is reused. The last entry then fills the gap: removing
    // index 1 of 5 moves entry 4 to slot 1 and corrects its index.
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

void PhysicsWorld::NameLayer(int layer, std::string name) {
    assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
    layerNames_[layer & 31] = std::move(name);
}

// The lowest layer wins if two share a name. An empty name finds nothing, though unnamed layers
// hold empty strings.
int PhysicsWorld::LayerNamed(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && layerNames_[i] == name) return i;
    return -1;
}

// Names on layers 2 and 5 give 4 | 32 = 36. Without asserts an unknown name adds no bit, and no
// names at all give 0, which hits nothing.
std::uint32_t PhysicsWorld::MaskOf(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (std::string_view n : names) {
        const int layer = LayerNamed(n);
        assert(layer >= 0 && "a layer is named before it is used");
        if (layer >= 0) mask |= GroupOf(layer);
    }
    return mask;
}

void PhysicsWorld::Attach(Rigidbody& rb) {
    if (Entry* known = Find(rb)) {
        SyncEntry(*known);
        return;
    }
    // The first collider of the object; one that is not in the world yet links itself when
    // it is added.
    for (const auto& comp : rb.gameObject().components()) {
        const auto* c = ComponentAs<Collider>(comp.get());
        if (!c) continue;
        Entry* e = Find(*c);
        // Only the first collider counts: if it is unregistered or already driven, the search ends
        // without trying the next.
        if (!e || e->rb) return;
        e->rb = &rb;
        rb.world_ = this;
        rb.entry_ = e;
        SyncEntry(*e);
        return;
    }
}

void PhysicsWorld::Detach(Rigidbody& rb) {
    if (Entry* e = Find(rb)) e->rb = nullptr;  // still from the next sync on
    rb.world_ = nullptr;
    rb.entry_ = nullptr;
}

// Does not sync, so it reports the state as of the last sync or step. Kinematic bodies read zero
// too, as the backend gives velocities for dynamic ones only.
Vec3 PhysicsWorld::VelocityOf(const Rigidbody& rb, bool angular) {
    Entry* e = Find(rb);
    if (!e || !e->inWorld) return Vec3(0.0f);
    return angular ? backend_->AngularVelocity(e->body) : backend_->LinearVelocity(e->body);
}

void PhysicsWorld::SetVelocityOf(Rigidbody& rb, const Vec3& linear, const Vec3& angular) {
    Entry* e = Find(rb);
    if (!e) return;
    // Sync before setting: entering the world zeroes a body's velocity, so a value set on a body
    // that had yet to enter would be lost.
    SyncEntry(*e);
    if (e->inWorld && Finite(linear) && Finite(angular)) backend_->SetVelocity(e->body, linear, angular);
}

void PhysicsWorld::Push(Rigidbody& rb, const Vec3& amount, ForceMode mode) {
    Entry* e = Find(rb);
    if (!e || !Finite(amount)) return;
    // As in SetVelocityOf, entering the world clears forces and velocity, so the body has to be in
    // before it is pushed.
    SyncEntry(*e);
    if (!e->inWorld) return;
    if (mode == ForceMode::Impulse)
        backend_->AddImpulse(e->body, amount);
    else
        backend_->AddForce(e->body, amount);
}

// Worked out from the transform, so it holds even while the body is out of the world; with no
// linked collider it falls back to the object's position.
Vec3 PhysicsWorld::CentreOf(const Rigidbody& rb) {
    const Entry* e = Find(rb);
    const Transform& t = rb.transform();
    return e ? CentreIn(t, e->collider->center) : t.position();
}

// Keeps the counters exact: activeTriggers_ and activeBodies_ count only entries with inWorld set,
// and OnPhysics skips the step on their word.
void PhysicsWorld::Leave(Entry& e) {
    if (!e.inWorld) return;
    backend_->RemoveFromWorld(e.body);
    e.inWorld = false;
    if (e.trigger) --activeTriggers_;
    if (e.motion) --activeBodies_;
    DropPairsOf(e.serial);
}

// Dropping the pairs is what makes the overlap end without an exit call, and it keeps touching_
// free of pointers to entries about to be freed.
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
    // Stays true only if the centre and each link up to the root match what was stored; the walk
    // stops at the first difference.
    bool posed = e.chainKnown && e.center == c.center;
    std::size_t depth = 0;
    for (const SceneObject* o = &obj; posed && o; o = o->parent(), ++depth) {
        const Entry::Link* l = depth < e.chain.size() ? &e.chain[depth] : nullptr;
        const Transform& lt = o->transform;
        posed = l && l->object == o && l->position == lt.localPosition && l->rotation == lt.localRotation &&
                l->scale == lt.localScale;
    }
    // Catches an object taken out from under its parents: with three links stored and the object
    // now a root, the walk ends at depth 1.
    posed = posed && depth == e.chain.size();
    const Vec3 position = posed ? e.position : CentreIn(t, c.center);
    const Quat rotation = posed ? e.rotation : t.rotation();
    // Computed even when the pose is unchanged, since a size or radius can change alone.
    const bullet::ShapeDesc shape = ShapeOf({e.box, e.sphere, e.cylinder, e.ramp}, glm::abs(t.lossyScale()));
    if (!(shape == e.shape)) {
        backend_->SetShape(e.body, shape);
        e.shape = shape;
    }
    std::optional<bullet::MotionDesc> motion;
    if (e.rb) motion = MotionOf(*e.rb);
    if (motion != e.motion) {
        backend_->SetMotion(e.body, motion ? &*motion : nullptr);
        // Counts only a change between still and rigid: +1, -1, or 0 when just a value such as
        // mass changed. A body outside the world is counted on entry below.
        if (e.inWorld) activeBodies_ += (motion ? 1 : 0) - (e.motion ? 1 : 0);
        e.motion = motion;
    }
    // Motion is set before the pose because SetPose makes a kinematic body in the world travel to
    // its new place, while one still outside is put there outright. The comparison matters too:
    // SetPose wakes a dynamic body.
    if (position != e.position || rotation != e.rotation) {
        backend_->SetPose(e.body, position, rotation);
        e.position = position;
        e.rotation = rotation;
    }
    if (!posed) {
        e.chain.clear();
        for (const SceneObject* o = &obj; o; o = o->parent())
            e.chain.push_back({o, o->transform.localPosition, o->transform.localRotation, o->transform.localScale});
        e.center = c.center;
        e.chainKnown = true;
    }
    const std::uint32_t group = GroupOf(obj.layer);
    // A new group or trigger flag takes a fresh AddToWorld, which restarts the body at rest. Its
    // pairs in touching_ stay, as Leave is not involved.
    if (!e.inWorld || group != e.group || c.isTrigger != e.trigger) {
        if (e.inWorld && e.trigger) --activeTriggers_;
        if (!e.inWorld && e.motion) ++activeBodies_;
        backend_->AddToWorld(e.body, group, c.isTrigger);
        e.inWorld = true;
        e.group = group;
        e.trigger = c.isTrigger;
        if (e.trigger) ++activeTriggers_;
    }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask) {
    const float len = glm::length(ray.direction);
    // Written as negated comparisons so that NaN is turned away as well; an infinite maxDistance
    // passes.
    if (!(len > 0) || !(maxDistance > 0) || !Finite(ray.origin) || !Finite(ray.direction)) return std::nullopt;
    Sync();
    // Normalised so that distances are in world units however long the given direction is.
    const Vec3 dir = ray.direction / len;
    // An endless ray is cut at the far side of everything there is, which keeps Bullet's
    // hit fraction precise.
    const float reach = backend_->ReachFrom(ray.origin);
    if (reach <= 0) return std::nullopt;
    // The extra unit keeps surfaces at the very edge within the segment. With no limit and a reach
    // of 40 the ray is 41 long.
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

void PhysicsWorld::WriteBackPoses() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        // Still and kinematic bodies follow their transforms, so only dynamic ones are read back.
        if (!e.inWorld || !e.motion || e.motion->kinematic) continue;
        Vec3 position;
        Quat rotation;
        backend_->GetPose(e.body, position, rotation);
        if (position == e.position && rotation == e.rotation) continue;
        Transform& t = e.collider->gameObject().transform;
        // Rotation goes first because the centre's offset turns with it. With centre (0, 1, 0), no
        // rotation, scale 1 and the body at (5, 3, 0), the offset is (0, 1, 0) and the object
        // lands at (5, 2, 0).
        t.SetRotation(rotation);
        // The body sits at the collider's centre, which may be off the object's origin.
        t.SetPosition(position - (CentreIn(t, e.collider->center) - t.position()));
        // What the next sync will compute from the transform, so it is not taken for a move.
        e.position = CentreIn(t, e.collider->center);
        // Read back from the transform, since going through a parent may round it. A mismatch
        // would make the next sync call SetPose and keep the body awake.
        e.rotation = t.rotation();
    }
}

void PhysicsWorld::OnPhysics(Scene&, float dt) {
    Sync();
    // Nothing can touch or move without a trigger or a rigid body.
    if (activeTriggers_ == 0 && activeBodies_ == 0 && touching_.empty()) return;
    backend_->Step(dt);
    WriteBackPoses();

    rawPairs_.clear();
    // Appends to the list, hence the clear above. A pair can appear several times, once for each
    // substep it touched in.
    backend_->TouchingPairs(rawPairs_);
    nowTouching_.clear();
    for (auto [ua, ub] : rawPairs_) {
        Entry* a = static_cast<Entry*>(ua);
        Entry* b = static_cast<Entry*>(ub);
        if (&a->collider->gameObject() == &b->collider->gameObject()) continue;
        // Bullet may report either order; putting the lower serial first gives both the same key.
        if (a->serial > b->serial) std::swap(a, b);
        nowTouching_.push_back(Pair{PairKey{a->serial, b->serial}, a, b});
    }
    const auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
    std::sort(nowTouching_.begin(), nowTouching_.end(), byKey);
    // unique removes only neighbours, so it depends on the sort above.
    nowTouching_.erase(std::unique(nowTouching_.begin(), nowTouching_.end(),
                                   [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                       nowTouching_.end());

    // Exits before enters, each in a fixed order, so a replay calls back the same way.
    changes_.clear();
    // One merge walk over two lists sorted by key, so k only moves forward. With (1,2), (1,5)
    // before and (1,5), (2,3) now, the first call yields an exit for (1,2) and the second an enter
    // for (2,3).
    const auto addMissing = [&](const std::vector<Pair>& from, const std::vector<Pair>& in, Change change) {
        std::size_t k = 0;
        for (const Pair& p : from) {
            while (k < in.size() && in[k].key < p.key) ++k;
            if (k == in.size() || !(in[k].key == p.key)) changes_.emplace_back(p, change);
        }
    };
    addMissing(touching_, nowTouching_, Change::Exit);
    addMissing(nowTouching_, touching_, Change::Enter);
    // Swap before delivering: a callback that switches a collider off drops its pairs from
    // touching_, which must already be the new list. The loop below runs over changes_, which that
    // does not alter.
    touching_.swap(nowTouching_);
    if (changes_.empty()) return;

    // From here until the flag is cleared, Remove parks entries in retired_, since changes_ holds
    // raw pointers to them.
    delivering_ = true;
    for (const auto& [pair, change] : changes_) Deliver(pair, change);
    delivering_ = false;
    retired_.clear();
}

void PhysicsWorld::Deliver(const Pair& pair, Change change) {
    const bool trigger = pair.first->trigger || pair.second->trigger;
    if (!trigger && change == Change::Exit) return;  // there is no collision-exit call
    // An earlier call may have switched either one off, its object, or its component.
    const auto live = [](const Entry* e) {
        // registered is tested first: after Remove the collider may be gone, and only the entry
        // itself can still be read.
        if (!e->registered || !e->inWorld || !e->collider->enabled) return false;
        const SceneObject& o = e->collider->gameObject();
        return o.activeInHierarchy() && !o.destroyed();
    };
    const auto tell = [&](Entry* self, Entry* other) {
        if (!live(self) || !live(other)) return;
        SceneObject& me = self->collider->gameObject();
        SceneObject& them = other->collider->gameObject();
        // The size is read again on each pass because a callback may change the component list.
        for (std::size_t k = 0; k < me.components().size(); ++k) {
            Component* comp = me.components()[k].get();
            // Checked before each component, so a callback that switches off either side silences
            // the components after it.
            if (!comp->enabled || !live(self) || !live(other)) continue;
            if (!trigger)
                comp->OnCollisionEnter(them);
            else if (change == Change::Enter)
                comp->OnTriggerEnter(them);
            else
                comp->OnTriggerExit(them);
        }
    };
    tell(pair.first, pair.second);
    // The second object hears nothing if a callback on the first one took either collider out.
    tell(pair.second, pair.first);
}

}  // namespace eng
