#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace eng {

namespace {

// A direction spread evenly over the sphere.
Vec3 RandomDirection(Random& rng) {
    const float z = rng.Range(-1.0f, 1.0f);
    const float angle = rng.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vec3(r * std::cos(angle), r * std::sin(angle), z);
}

}  // namespace

void ParticleEffect::OnEnable() {
    // Looks only: the cosmetic stream, so effects never shift the game's own draws.
    Random& rng = cosmeticRandom();
    const Vec3 origin = transform().position();
    elapsed_ = 0;
    particles_.assign(static_cast<std::size_t>(std::max(0, count)), Particle{});
    if (shape == ParticleShape::Burst) {
        for (Particle& p : particles_) {
            p.position = origin;
            p.velocity = RandomDirection(rng) * (speed * rng.Range(0.5f, 1.0f));
        }
    } else {
        const Vec3 along = transform().right();
        for (Particle& p : particles_) {
            p.position = origin + along * (lineLength * rng.Range(-0.5f, 0.5f));
            // A sweep lingers where it was drawn, drifting a little.
            p.velocity = RandomDirection(rng) * (speed * 0.15f * rng.Range(0.5f, 1.0f));
        }
    }
}

void ParticleEffect::Update() {
    const float dt = DeltaTime();
    elapsed_ += dt;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    if (deactivateWhenDone && elapsed_ >= duration) (switchOff ? switchOff : &gameObject())->SetActive(false);
}

}  // namespace eng
