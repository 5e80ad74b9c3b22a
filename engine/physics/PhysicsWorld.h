// The scene's collision world: every enabled collider of an active object, placed where its
// object stands. Pointer dispatch and the games ray-cast into it; after each physics step it
// tells components which trigger volumes began or stopped overlapping and which solid
// bodies first touched. Colliders with a Rigidbody move: a long frame is cut into substeps
// and fast bodies get swept tests, so a ball does not pass through a thin wall.
//
// Layers: an object on layer n is in filter group 1 << n, and ray casts take a mask of
// layers. A collider leaves the world when its object is switched off, its component is
// disabled or it is destroyed; overlaps it had end silently (no exit call), and begin again
// if it comes back while still overlapping.
#pragma once
#include <cstdint>
#include <limits>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/Camera.h"

namespace eng {

namespace bullet {
class BulletWorld;
}

class Collider;
class Rigidbody;
enum class ForceMode;

struct RaycastHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
};

class PhysicsWorld : public SceneSystem {
public:
    static constexpr std::uint32_t kAllLayers = ~0u;

    PhysicsWorld();
    ~PhysicsWorld() override;

    // Step 5 of the frame: brings every collider up to date, steps, writes the poses of the
    // moved bodies back to their objects, then calls OnTriggerEnter/OnTriggerExit on both
    // objects of each pair with a trigger that began or ended touching, and OnCollisionEnter
    // on both of each solid pair that began touching. A collider switched off (or its
    // object) by one of these calls gets no further ones.
    void OnPhysics(Scene& scene, float dt) override;
    // A body may move or fall asleep on any step; colliders alone only move with their objects.
    bool Moving(const Scene&) const override { return activeBodies_ > 0; }

    // The nearest collider the ray meets within maxDistance on the masked layers.
    std::optional<RaycastHit> Raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kAllLayers);

    // Colliders, from their own OnEnable, OnDisable and destructor.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Refresh(Collider& c);

    // Colliders that ray casts and overlaps can find right now.
    int CollidersInWorld();

    // Layers by name, as the scene builder names them; -1 for a name never given.
    void NameLayer(int layer, std::string name);
    int LayerNamed(std::string_view name) const;
    // The ray-cast mask of the named layers; every name must have been given.
    std::uint32_t MaskOf(std::initializer_list<std::string_view> names) const;

    // Rigid bodies, from their own OnEnable, destructor and calls.
    void Attach(Rigidbody& rb);
    void Detach(Rigidbody& rb);
    Vec3 VelocityOf(const Rigidbody& rb, bool angular);
    void SetVelocityOf(Rigidbody& rb, const Vec3& linear, const Vec3& angular);
    void Push(Rigidbody& rb, const Vec3& amount, ForceMode mode);
    // Where the body's collider centre is in the world.
    Vec3 CentreOf(const Rigidbody& rb);

private:
    struct Entry;
    struct PairKey {
        std::uint64_t a = 0, b = 0;  // serials, a < b
        auto operator<=>(const PairKey&) const = default;
    };
    struct Pair {
        PairKey key;
        Entry* first = nullptr;   // the lower serial
        Entry* second = nullptr;
    };
    enum class Change { Enter, Exit };

    // Moves each collider's Bullet body to where its object is now; cheap for the unmoved.
    void Sync();
    void SyncEntry(Entry& e);
    void DropPairsOf(std::uint64_t serial);
    void Leave(Entry& e);
    void Deliver(const Pair& pair, Change change);
    void WriteBackPoses();
    Entry* Find(const Collider& c) const;
    Entry* Find(const Rigidbody& rb) const;

    std::unique_ptr<bullet::BulletWorld> backend_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> retired_;  // removed while contacts were being delivered
    std::vector<Pair> touching_;                   // sorted by key, as of the last step
    std::uint64_t nextSerial_ = 1;
    int activeTriggers_ = 0;
    int activeBodies_ = 0;  // rigid bodies in the world
    std::string layerNames_[32];
    bool delivering_ = false;
    // Scratch, reused each step.
    std::vector<std::pair<void*, void*>> rawPairs_;
    std::vector<Pair> nowTouching_;
    std::vector<std::pair<Pair, Change>> changes_;
};

}  // namespace eng
