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

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
    if (d.kind == ShapeDesc::Kind::Sphere) return std::make_unique<btSphereShape>(std::max(d.radius, 0.0f));
    return std::make_unique<btBoxShape>(ToBt(glm::max(d.halfExtents, Vec3(0.0f))));
}

}  // namespace

class BulletWorld::Body {
public:
    void* user = nullptr;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    std::size_t index = 0;  // in Parts::bodies
    bool inWorld = false;
    bool trigger = false;
    bool dynamic = false;  // a rigid body; none yet
};

namespace {

const BulletWorld::Body* BodyOf(const btBroadphaseProxy* proxy) {
    return static_cast<const BulletWorld::Body*>(
        static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}

// Still colliders never touch one another; only a pair with a trigger or a moving body is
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

}  // namespace

struct BulletWorld::Parts {
    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::unique_ptr<Body>> bodies;

    Parts() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, -9.81f, 0));
    }
};

BulletWorld::BulletWorld() : parts_(std::make_unique<Parts>()) {}

BulletWorld::~BulletWorld() {
    for (auto& b : parts_->bodies)
        if (b->inWorld) parts_->world.removeCollisionObject(&b->object);
    parts_->bodies.clear();
}

BulletWorld::Body* BulletWorld::CreateBody(void* user, const ShapeDesc& shape, const Vec3& position,
                                           const Quat& rotation) {
    auto body = std::make_unique<Body>();
    body->user = user;
    body->shape = MakeShape(shape);
    body->object.setCollisionShape(body->shape.get());
    body->object.setUserPointer(body.get());
    body->object.setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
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
        parts_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body->object.getBroadphaseHandle(),
                                                                          &parts_->dispatcher);
    }
    body->object.setCollisionShape(fresh.get());
    body->shape = std::move(fresh);
    if (body->inWorld) parts_->world.updateSingleAabb(&body->object);
}

void BulletWorld::SetPose(Body* body, const Vec3& position, const Quat& rotation) {
    body->object.setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
    if (body->inWorld) parts_->world.updateSingleAabb(&body->object);
}

void BulletWorld::AddToWorld(Body* body, std::uint32_t group, bool trigger) {
    if (body->inWorld) RemoveFromWorld(body);
    body->trigger = trigger;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->object.setCollisionFlags(flags);
    parts_->world.addCollisionObject(&body->object, static_cast<int>(group), -1);
    body->inWorld = true;
}

void BulletWorld::RemoveFromWorld(Body* body) {
    if (!body->inWorld) return;
    parts_->world.removeCollisionObject(&body->object);
    body->inWorld = false;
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
    if (dt > 0)
        parts_->world.stepSimulation(dt, 0);  // one step of exactly dt
    else
        parts_->world.performDiscreteCollisionDetection();
}

void BulletWorld::TouchingPairs(std::vector<std::pair<void*, void*>>& out) const {
    btDispatcher& d = parts_->dispatcher;
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j) touching = m->getContactPoint(j).getDistance() <= 0;
        if (!touching) continue;
        const auto* a = static_cast<const Body*>(m->getBody0()->getUserPointer());
        const auto* b = static_cast<const Body*>(m->getBody1()->getUserPointer());
        out.emplace_back(a->user, b->user);
    }
}

}  // namespace eng::bullet
