#include "engine/physics/bullet/BulletWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace eng::bullet {
namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The wedge's six corners, pulled in by the hull's collision margin: Bullet adds the margin
// around a hull, so the surface it collides with is the drawn one, its edges rounded. The
// margin is small: its rounding leaves a lip at the thin front edge that a rolling ball hits.
std::unique_ptr<btCollisionShape> MakeRamp(const Vec3& halfExtents) {
    const Vec3 e = glm::max(halfExtents, Vec3(0.0f));
    const float m = std::min(0.01f, 0.2f * std::min({e.x, e.y, e.z}));
    // The slope is the plane e.z * y = e.y * z; moved in by m it is e.z * y - e.y * z = -m * len.
    const float len = std::sqrt(e.y * e.y + e.z * e.z);
    const float bottom = -e.y + m, back = e.z - m, side = e.x - m;
    const float frontZ = e.y > 0 ? (e.z * bottom + m * len) / e.y : -back;
    const float topY = e.z > 0 ? (e.y * back - m * len) / e.z : -bottom;
    auto hull = std::make_unique<btConvexHullShape>();
    for (float x : {-side, side}) {
        hull->addPoint(btVector3(x, bottom, frontZ), false);
        hull->addPoint(btVector3(x, bottom, back), false);
        hull->addPoint(btVector3(x, topY, back), false);
    }
    hull->setMargin(m);
    hull->recalcLocalAabb();
    return hull;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
    switch (d.kind) {
        case ShapeDesc::Kind::Ramp: return MakeRamp(d.halfExtents);
        case ShapeDesc::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(d.radius, 0.0f));
        case ShapeDesc::Kind::Cylinder: return std::make_unique<btCylinderShape>(ToBt(glm::max(d.halfExtents, Vec3(0.0f))));
        case ShapeDesc::Kind::Box: break;
    }
    return std::make_unique<btBoxShape>(ToBt(glm::max(d.halfExtents, Vec3(0.0f))));
}

// The thinnest the shape is from its centre: how far it may move in one substep before a
// swept test has to look for what it would pass through.
float ThinnestOf(const ShapeDesc& d) {
    if (d.kind == ShapeDesc::Kind::Sphere) return d.radius;
    return std::max(0.0f, std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z}));
}

}  // namespace

class BulletWorld::Body {
public:
    void* user = nullptr;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody once it has motion
    std::unique_ptr<btCollisionShape> shape;
    ShapeDesc shapeDesc;
    std::optional<MotionDesc> motion;
    std::size_t index = 0;  // in Parts::bodies
    bool inWorld = false;
    bool trigger = false;
    bool dynamic = false;  // moved by the solver
    std::uint32_t group = 0;
    btVector3 force{0, 0, 0};
    // A kinematic body's pose at the start of the step, while it travels to the new one.
    bool travelling = false;
    btTransform travelFrom;
    btTransform travelTo;

    btRigidBody* rigid() const { return motion ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

namespace {

const BulletWorld::Body* BodyOf(const btBroadphaseProxy* proxy) {
    return static_cast<const BulletWorld::Body*>(
        static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}

// Still colliders never touch one another; only a pair with a trigger or a dynamic body is
// worth the narrow phase. On a board of 54 touching cubes that is nearly every pair.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        const auto* a = BodyOf(p0);
        const auto* b = BodyOf(p1);
        return a->trigger || b->trigger || a->dynamic || b->dynamic;
    }
};

// Bullet's default pools hold 4096 contacts and algorithms, 3.5 MB per scene; a board has a
// few dozen touching pairs, and a pool that runs out falls back to the heap.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

void ApplyMotion(btRigidBody& rb, const MotionDesc& m, const ShapeDesc& shape, const btVector3& gravity) {
    if (m.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        const float mass = std::max(m.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        rb.setMassProps(mass, inertia);
    }
    rb.updateInertiaTensor();
    rb.setDamping(std::clamp(m.linearDamping, 0.0f, 1.0f), std::clamp(m.angularDamping, 0.0f, 1.0f));
    rb.setRestitution(m.restitution);
    rb.setFriction(m.friction);
    if (m.gravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(gravity);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    const float thin = ThinnestOf(shape);
    if (!m.kinematic && thin > 0) {
        rb.setCcdMotionThreshold(thin * 0.5f);
        rb.setCcdSweptSphereRadius(thin * 0.5f);
    } else {
        rb.setCcdMotionThreshold(0);
    }
}

}  // namespace

struct BulletWorld::Parts {
    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::unique_ptr<Body>> bodies;
    int rigidInWorld = 0;
    std::vector<std::pair<void*, void*>> touched;  // over the substeps of the last step

    Parts() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
    }
};

BulletWorld::BulletWorld() : parts_(std::make_unique<Parts>()) {}

BulletWorld::~BulletWorld() {
    for (auto& b : parts_->bodies) RemoveFromWorld(b.get());
    parts_->bodies.clear();
}

BulletWorld::Body* BulletWorld::CreateBody(void* user, const ShapeDesc& shape, const Vec3& position,
                                           const Quat& rotation) {
    auto body = std::make_unique<Body>();
    body->user = user;
    body->shapeDesc = shape;
    body->shape = MakeShape(shape);
    body->object = std::make_unique<btCollisionObject>();
    body->object->setCollisionShape(body->shape.get());
    body->object->setUserPointer(body.get());
    body->object->setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
    body->index = parts_->bodies.size();
    parts_->bodies.push_back(std::move(body));
    return parts_->bodies.back().get();
}

void BulletWorld::DestroyBody(Body* body) {
    if (!body) return;
    RemoveFromWorld(body);
    auto& bodies = parts_->bodies;
    const std::size_t i = body->index;
    assert(i < bodies.size() && bodies[i].get() == body);
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
}

void BulletWorld::SetShape(Body* body, const ShapeDesc& shape) {
    auto fresh = MakeShape(shape);
    if (body->inWorld) {
        // The cached contact algorithms were made for the old shape.
        parts_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body->object->getBroadphaseHandle(),
                                                                          &parts_->dispatcher);
    }
    body->object->setCollisionShape(fresh.get());
    body->shape = std::move(fresh);
    body->shapeDesc = shape;
    if (btRigidBody* rb = body->rigid()) ApplyMotion(*rb, *body->motion, shape, parts_->world.getGravity());
    if (body->inWorld) parts_->world.updateSingleAabb(body->object.get());
}

void BulletWorld::SetPose(Body* body, const Vec3& position, const Quat& rotation) {
    const btTransform to(ToBt(rotation), ToBt(position));
    btCollisionObject& o = *body->object;
    if (body->inWorld && body->motion && body->motion->kinematic) {
        if (!body->travelling) body->travelFrom = o.getWorldTransform();
        body->travelling = true;
        body->travelTo = to;
        o.setWorldTransform(to);  // ray casts before the step already see it there
    } else {
        o.setWorldTransform(to);
        o.setInterpolationWorldTransform(to);
        if (body->dynamic) o.activate(true);
    }
    if (body->inWorld) parts_->world.updateSingleAabb(&o);
}

void BulletWorld::GetPose(const Body* body, Vec3& position, Quat& rotation) const {
    const btTransform& t = body->object->getWorldTransform();
    position = FromBt(t.getOrigin());
    rotation = FromBt(t.getRotation());
}

void BulletWorld::SetMotion(Body* body, const MotionDesc* motion) {
    const bool wasRigid = body->motion.has_value();
    const bool rigid = motion != nullptr;
    const bool wasKinematic = wasRigid && body->motion->kinematic;
    if (wasRigid == rigid && (!rigid || (*body->motion == *motion))) return;
    const bool inWorld = body->inWorld;
    const std::uint32_t group = body->group;
    const bool trigger = body->trigger;
    // A body changes kind only outside the world: Bullet sorts bodies by kind when they enter.
    if (inWorld && (wasRigid != rigid || wasKinematic != (rigid && motion->kinematic))) RemoveFromWorld(body);
    if (wasRigid != rigid) {
        const btTransform pose = body->object->getWorldTransform();
        std::unique_ptr<btCollisionObject> fresh;
        if (rigid) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body->shape.get());
            fresh = std::make_unique<btRigidBody>(info);
        } else {
            fresh = std::make_unique<btCollisionObject>();
        }
        fresh->setCollisionShape(body->shape.get());
        fresh->setUserPointer(body);
        fresh->setWorldTransform(pose);
        fresh->setInterpolationWorldTransform(pose);
        body->object = std::move(fresh);
    }
    if (rigid) {
        body->motion = *motion;
        ApplyMotion(*body->rigid(), *motion, body->shapeDesc, parts_->world.getGravity());
    } else {
        body->motion.reset();
    }
    if (inWorld && !body->inWorld) AddToWorld(body, group, trigger);
}

void BulletWorld::AddToWorld(Body* body, std::uint32_t group, bool trigger) {
    if (body->inWorld) RemoveFromWorld(body);
    body->trigger = trigger;
    body->group = group;
    btCollisionObject& o = *body->object;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (body->motion) flags = body->motion->kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    body->dynamic = body->motion && !body->motion->kinematic;
    body->force = btVector3(0, 0, 0);
    body->travelling = false;
    if (btRigidBody* rb = body->rigid()) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        rb->forceActivationState(body->motion->kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        rb->setDeactivationTime(0);
        parts_->world.addRigidBody(rb, static_cast<int>(group), -1);
        // addRigidBody hands every body the world's gravity.
        if (!body->motion->gravity) rb->setGravity(btVector3(0, 0, 0));
        ++parts_->rigidInWorld;
    } else {
        parts_->world.addCollisionObject(&o, static_cast<int>(group), -1);
    }
    body->inWorld = true;
}

void BulletWorld::RemoveFromWorld(Body* body) {
    if (!body->inWorld) return;
    if (btRigidBody* rb = body->rigid()) {
        parts_->world.removeRigidBody(rb);
        --parts_->rigidInWorld;
    } else {
        parts_->world.removeCollisionObject(body->object.get());
    }
    body->inWorld = false;
    body->dynamic = false;
}

Vec3 BulletWorld::LinearVelocity(const Body* body) const {
    return body->dynamic ? FromBt(body->rigid()->getLinearVelocity()) : Vec3(0.0f);
}

Vec3 BulletWorld::AngularVelocity(const Body* body) const {
    return body->dynamic ? FromBt(body->rigid()->getAngularVelocity()) : Vec3(0.0f);
}

void BulletWorld::SetVelocity(Body* body, const Vec3& linear, const Vec3& angular) {
    if (!body->dynamic) return;
    btRigidBody& rb = *body->rigid();
    rb.setLinearVelocity(ToBt(linear));
    rb.setAngularVelocity(ToBt(angular));
    rb.activate(true);
}

void BulletWorld::AddForce(Body* body, const Vec3& force) {
    if (!body->dynamic) return;
    body->force += ToBt(force);
    body->rigid()->activate(true);
}

void BulletWorld::AddImpulse(Body* body, const Vec3& impulse) {
    if (!body->dynamic) return;
    body->rigid()->applyCentralImpulse(ToBt(impulse));
    body->rigid()->activate(true);
}

std::optional<CastHit> BulletWorld::RayCast(const Vec3& from, const Vec3& to, std::uint32_t mask) const {
    const btVector3 a = ToBt(from), b = ToBt(to);
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    cb.m_collisionFilterGroup = -1;  // every bit: the ray is in every body's mask
    cb.m_collisionFilterMask = static_cast<int>(mask);
    parts_->world.rayTest(a, b, cb);
    if (!cb.hasHit() || !cb.m_collisionObject) return std::nullopt;
    const auto* body = static_cast<const Body*>(cb.m_collisionObject->getUserPointer());
    return CastHit{body->user, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld)};
}

float BulletWorld::ReachFrom(const Vec3& point) const {
    if (parts_->world.getNumCollisionObjects() == 0) return 0;
    btVector3 lo, hi;
    parts_->broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 far = glm::max(glm::abs(FromBt(lo) - point), glm::abs(FromBt(hi) - point));
    return glm::length(far);
}

void BulletWorld::Step(float dt) {
    parts_->touched.clear();
    if (!(dt > 0)) {
        parts_->world.performDiscreteCollisionDetection();
        CollectTouching();
        return;
    }
    if (parts_->rigidInWorld == 0) {
        parts_->world.stepSimulation(dt, 0);  // one step of exactly dt
        CollectTouching();
        return;
    }
    const int n = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep - 1e-4f)), 1, 8);
    const float h = dt / static_cast<float>(n);
    for (int k = 0; k < n; ++k) {
        const float f = static_cast<float>(k + 1) / static_cast<float>(n);
        for (auto& b : parts_->bodies) {
            if (!b->inWorld || !b->motion) continue;
            btRigidBody& rb = *b->rigid();
            if (b->dynamic && !b->force.isZero()) rb.applyCentralForce(b->force);
            // Bullet takes a kinematic body's velocity from where it stood a substep ago, so
            // it walks the way in equal parts.
            if (b->travelling) {
                const btVector3 at = b->travelFrom.getOrigin().lerp(b->travelTo.getOrigin(), f);
                const btQuaternion turn = b->travelFrom.getRotation().slerp(b->travelTo.getRotation(), f);
                rb.setWorldTransform(btTransform(turn, at));
            }
        }
        parts_->world.stepSimulation(h, 0);
        CollectTouching();
    }
    for (auto& b : parts_->bodies) {
        b->force = btVector3(0, 0, 0);
        if (b->travelling) b->object->setWorldTransform(b->travelTo);
        b->travelling = false;
    }
}

void BulletWorld::CollectTouching() {
    btDispatcher& d = parts_->dispatcher;
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const auto* a = static_cast<const Body*>(m->getBody0()->getUserPointer());
        const auto* b = static_cast<const Body*>(m->getBody1()->getUserPointer());
        // A resting solid contact hovers about zero distance; any point Bullet still keeps
        // counts, so a ball lying on the floor is not reported as a new contact each step.
        const bool solid = !a->trigger && !b->trigger;
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = solid || m->getContactPoint(j).getDistance() <= 0;
        if (touching) parts_->touched.emplace_back(a->user, b->user);
    }
}

void BulletWorld::TouchingPairs(std::vector<std::pair<void*, void*>>& out) const {
    out.insert(out.end(), parts_->touched.begin(), parts_->touched.end());
}

}  // namespace eng::bullet
