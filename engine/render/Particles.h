// Particle effects: a burst of small quads from a point, or a sweep along a line. An effect
// plays when its object is switched on and switches the object off when it has played,
// which returns it to its pool. An emitter instead streams particles for as long as it plays.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

enum class ParticleShape { Burst, Line };

class ParticleEffect : public Component {
public:
    ParticleShape shape = ParticleShape::Burst;
    int count = 16;
    float duration = 0.6f;  // seconds until the object switches itself off
    float lifetime = 0.5f;
    float speed = 3;
    float size = 0.2f;
    float lineLength = 6;   // Line: along the object's local x axis, centred
    Vec3 gravity{0.0f, 0.0f, -4.0f};
    Color startColor = Color(1, 1, 1, 1);
    Color endColor = Color(1, 1, 1, 0);
    bool deactivateWhenDone = true;
    // The object switched off when the effect has played: its own when unset. An effect on
    // a child of a pooled copy names the copy, so that the copy goes back to its pool.
    SceneObject* switchOff = nullptr;

    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    float elapsed() const { return elapsed_; }

    void OnEnable() override;  // restarts the effect
    void Update() override;

private:
    std::vector<Particle> particles_;
    float elapsed_ = 0;
};

// Emits particles from its object's world position at a steady rate while playing. They live
// in the world, not under the object, so a moving object leaves a trail behind it. Switched
// off, its object keeps no particles; switched on, it plays again if playOnEnable.
class ParticleEmitter : public Component {
public:
    float emissionRate = 30;  // particles per second
    float startSpeed = 0.5f;  // in a random direction, between half this and this
    float startSize = 0.2f;
    Vec3 gravity{0.0f};
    Color startColor = Color(1, 1, 1, 1);
    Color endColor = Color(1, 1, 1, 0);
    int maxParticles = 100;  // none are emitted while this many live
    bool playOnEnable = true;

    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0;
        float lifetime = 0;
    };
    // The live ones, oldest first.
    const std::vector<Particle>& particles() const { return particles_; }

    void Play();
    // Emits no more; the live particles age out.
    void Stop();
    bool isPlaying() const { return playing_; }
    // For the particles emitted from now on; those alive keep theirs.
    void SetLifetime(float seconds) { lifetime_ = seconds; }
    float lifetime() const { return lifetime_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    float lifetime_ = 0.5f;
    float owed_ = 0;  // particles due but not yet emitted, a fraction of one
    Vec3 lastOrigin_{0.0f};
    bool playing_ = false;
};

}  // namespace eng
