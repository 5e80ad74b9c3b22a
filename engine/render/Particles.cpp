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

void ParticleEmitter::Play() {
    if (playing_) return;
    playing_ = true;
    owed_ = 0;
    lastOrigin_ = transform().position();
}

void ParticleEmitter::Stop() { playing_ = false; }

void ParticleEmitter::OnEnable() {
    particles_.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
    lastOrigin_ = transform().position();
    owed_ = 0;
    if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() { particles_.clear(); }

void ParticleEmitter::Update() {
    const float dt = DeltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    const Vec3 origin = transform().position();
    if (playing_ && emissionRate > 0 && lifetime_ > 0) {
        owed_ += emissionRate * dt;
        const int due = static_cast<int>(owed_);
        owed_ -= static_cast<float>(due);
        const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
        const int n = std::min(due, room);
        // Looks only: the cosmetic stream, so a trail never shifts the game's own draws.
        Random& rng = cosmeticRandom();
        for (int i = 0; i < n; ++i) {
            // Spread along the way the object came this frame, so a fast one leaves a line
            // rather than a row of clumps.
            const float along = static_cast<float>(i + 1) / static_cast<float>(n);
            Particle p;
            p.position = lastOrigin_ + (origin - lastOrigin_) * along;
            p.velocity = RandomDirection(rng) * (startSpeed * rng.Range(0.5f, 1.0f));
            p.lifetime = lifetime_;
            particles_.push_back(p);
        }
    }
    lastOrigin_ = origin;
}

}  // namespace eng
