// The physics step of a busy course: 30 dynamic balls fired down five 27-unit floor chunks
// with side walls and 40 still obstacles, each ball fired again every 1.8 s as the launcher's
// pool does. One frame (and so one physics step of 1/30 s) per iteration, on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr int kBalls = 30;
constexpr int kLifeFrames = 54;  // 1.8 s

// Fires its ball from the start line, again and again, staggered by its number.
class Refire : public eng::Component {
public:
    explicit Refire(int n) : n_(n), age_(n * kLifeFrames / kBalls) {}
    void Update() override {
        if (++age_ < kLifeFrames) return;
        age_ = 0;
        transform().localPosition = eng::Vec3(-3.5f + 0.24f * static_cast<float>(n_), 0.6f, 6);
        auto* rb = gameObject().GetComponent<eng::Rigidbody>();
        rb->ZeroVelocity();
        rb->AddForce(eng::Vec3(0.1f * static_cast<float>(n_ % 7 - 3), 0, 40), eng::ForceMode::Impulse);
    }

private:
    int n_;
    int age_;
};

void Block(eng::Scene& s, const std::string& name, eng::Vec3 at, eng::Vec3 size) {
    eng::SceneObject* o = s.CreateObject(name);
    o->transform.localPosition = at;
    o->AddComponent<eng::BoxCollider>()->size = size;
}

void BuildCourse(eng::Scene& s) {
    s.System<eng::PhysicsWorld>();
    for (int c = 0; c < 5; ++c) {
        const float z = 32.0f + 27.0f * static_cast<float>(c);
        Block(s, "floor" + std::to_string(c), {0, -0.5f, z}, {8, 1, 27});
        Block(s, "left" + std::to_string(c), {-4.25f, 0.5f, z}, {0.5f, 1, 27});
        Block(s, "right" + std::to_string(c), {4.25f, 0.5f, z}, {0.5f, 1, 27});
        for (int k = 0; k < 8; ++k) {
            const float x = -3.0f + 0.85f * static_cast<float>(k);
            Block(s, "obstacle" + std::to_string(c * 8 + k), {x, 0.5f, z - 10 + 2.5f * static_cast<float>(k)},
                  {0.8f, 1, k % 3 == 0 ? 0.1f : 0.8f});
        }
    }
    for (int n = 0; n < kBalls; ++n) {
        eng::SceneObject* ball = s.CreateObject("ball" + std::to_string(n));
        ball->transform.localPosition = {-3.5f + 0.24f * static_cast<float>(n), 0.6f, 6};
        ball->AddComponent<eng::SphereCollider>()->radius = 0.25f;
        auto* rb = ball->AddComponent<eng::Rigidbody>();
        rb->mass = 0.5f;
        rb->bounciness = 0.3f;
        ball->AddComponent<Refire>(n);
    }
}

void BM_PhysicsCourseThirtyBalls(benchmark::State& state) {
    eng::Engine engine;
    engine.RegisterScene("Course", BuildCourse);
    engine.LoadSceneNow("Course");
    for (int i = 0; i < 60; ++i) engine.StepFrame();  // every ball in flight
    for (auto _ : state) engine.StepFrame();
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsCourseThirtyBalls);

}  // namespace
