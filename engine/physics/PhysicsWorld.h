// The scene's collision world: every enabled collider of an active object, placed where its
// object stands. Pointer dispatch and the games ray-cast into it; after each physics step it
// tells components which trigger volumes began or stopped overlapping.
//
// Layers: an object on layer n is in filter group 1 << n, and ray casts take a mask of
// layers. A collider leaves the world when its object is switched off, its component is
// disabled or it is destroyed; overlaps it had end silently (no exit call), and begin again
// if it comes back while still overlapping.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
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

    // Step 5 of the frame: brings every collider up to date, steps, then calls
    // OnTriggerEnter/OnTriggerExit (and OnCollisionEnter between solid bodies, once there
    // are rigid bodies) on both objects of each pair that began or ended touching.
    void OnPhysics(Scene& scene, float dt) override;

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
    Entry* Find(const Collider& c) const;

    std::unique_ptr<bullet::BulletWorld> backend_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> retired_;  // removed while contacts were being delivered
    std::vector<Pair> touching_;                   // sorted by key, as of the last step
    std::uint64_t nextSerial_ = 1;
    int activeTriggers_ = 0;
    bool delivering_ = false;
    // Scratch, reused each step.
    std::vector<std::pair<void*, void*>> rawPairs_;
    std::vector<Pair> nowTouching_;
    std::vector<std::pair<Pair, Change>> changes_;
};

}  // namespace eng
