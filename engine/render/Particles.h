// Particle effects: a burst of small quads from a point, or a sweep along a line. An effect
// plays when its object is switched on and switches the object off when it has played,
// which returns it to its pool.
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

}  // namespace eng
