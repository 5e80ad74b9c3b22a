// The looping particle emitter, stepped headless at 1/30 s: its rate and cap, a trail left in
// the world by a moving object, stopping, lifetimes for new particles only, switching its
// object off and on, and replays from the cosmetic random stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Particles.h"

namespace {

using eng::ParticleEmitter;
using eng::Vec3;

// Holds an engine with one scene and a pointer to its single emitter. The scene's build function
// captures this and fills in em, so the struct has to stay at the address where it was
// constructed.
struct EmitterScene {
    eng::Engine engine;
    ParticleEmitter* em = nullptr;

    // Particles that stand still where they were emitted and live long, unless set otherwise.
    explicit EmitterScene(float rate, float lifetime = 10, int cap = 1000) {
        engine.RegisterScene("trail", [this, rate, lifetime, cap](eng::Scene& s) {
            eng::SceneObject* o = s.CreateObject("Ball");
            o->transform.localPosition = Vec3(1, 2, 3);
            em = o->AddComponent<ParticleEmitter>();
            em->emissionRate = rate;
            em->startSpeed = 0;
            em->maxParticles = cap;
            em->SetLifetime(lifetime);
        });
        // The build function runs during this call. Until then em is null, and the methods below
        // use it unchecked.
        engine.LoadSceneNow("trail");
    }
    eng::SceneObject& object() { return em->gameObject(); }
    int Live() { return static_cast<int>(em->particles().size()); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
};

TEST(ParticleEmitter, EmitsAtItsRateUpToItsCap) {
    struct Case {
        float rate;
        int cap;
        int frames;
        int want;
    };
    // At 1/30 s a step, 60 frames are 2 s, so 45 per second gives 90 and 7.5 gives 15, one every
    // fourth frame. The fourth case would emit 200 in its second but is held at 25. The 10 s
    // lifetime outlasts each run, so no count is lowered by ageing.
    for (const Case& c : {Case{30, 1000, 60, 60}, Case{45, 1000, 60, 90}, Case{7.5f, 1000, 60, 15},
                          Case{200, 25, 30, 25}, Case{0, 1000, 30, 0}}) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cap " << c.cap);
        EmitterScene s(c.rate, 10, c.cap);
        EXPECT_TRUE(s.em->isPlaying());
        s.Step(c.frames);
        EXPECT_NEAR(s.Live(), c.want, 1);
    }
}

TEST(ParticleEmitter, AMovingObjectLeavesATrailInTheWorldWithoutGrowingItsList) {
    EmitterScene s(60, 0.5f, 40);
    s.Step(1);
    // The address of the list's storage, compared at the end: a vector that reallocates would move
    // its data.
    const auto* first = s.em->particles().data();
    for (int frame = 0; frame < 90; ++frame) {
        s.object().transform.localPosition.x += 0.3f;
        s.Step(1);
    }
    const float x = s.object().transform.position().x;
    // 60 per second times 0.5 s. The 90 frames cover six lifetimes, so emission and ageing out
    // have long balanced.
    ASSERT_EQ(s.Live(), 30);  // half a second's worth, under the cap
    // Oldest first, each where the object passed when it was emitted, two per frame.
    const auto& ps = s.em->particles();
    EXPECT_FLOAT_EQ(ps.back().position.x, x);
    for (std::size_t i = 1; i < ps.size(); ++i) {
        // The object moves 0.3 per frame and emits twice, so emission points are spread along the
        // frame's move. Emitting both at its current position would give gaps of 0 and 0.3 in
        // turn.
        EXPECT_NEAR(ps[i].position.x - ps[i - 1].position.x, 0.15f, 1e-3f) << i;
        EXPECT_EQ(ps[i].position.y, 2.0f);
        EXPECT_EQ(ps[i].position.z, 3.0f);
    }
    EXPECT_EQ(s.em->particles().data(), first) << "the list grew after it was warm";
}

TEST(ParticleEmitter, StopEmitsNoMoreAndLetsTheLiveParticlesAgeOut) {
    EmitterScene s(30, 0.5f);
    s.Step(30);
    ASSERT_EQ(s.Live(), 15);
    s.em->Stop();
    EXPECT_FALSE(s.em->isPlaying());
    int before = s.Live();
    for (int frame = 0; frame < 15; ++frame) {
        s.Step(1);
        EXPECT_LT(s.Live(), before) << "one ages out each frame";
        before = s.Live();
    }
    EXPECT_EQ(s.Live(), 0);
    s.Step(30);
    EXPECT_EQ(s.Live(), 0);
    s.em->Play();
    s.Step(3);
    // One particle for each frame since Play; the time spent stopped is not made up in a burst.
    EXPECT_EQ(s.Live(), 3);
}

TEST(ParticleEmitter, ANewLifetimeIsForParticlesEmittedFromThenOn) {
    EmitterScene s(30, 1.0f);
    s.Step(6);
    s.em->SetLifetime(0.2f);
    s.Step(10);
    const auto& ps = s.em->particles();
    const auto lived = [&](float lifetime) {
        return std::count_if(ps.begin(), ps.end(), [&](const auto& p) { return p.lifetime == lifetime; });
    };
    EXPECT_EQ(lived(1.0f), 6) << "the older ones keep theirs";
    // Ten were emitted after the change and four have aged out. Those four came after the six
    // long-lived ones, so expiry cannot rely on the oldest particle going first.
    EXPECT_EQ(lived(0.2f), 6) << "the newer ones live six frames";
    for (const auto& p : ps) EXPECT_LT(p.age, p.lifetime);
}

TEST(ParticleEmitter, AnInactiveObjectEmitsNothingAndKeepsNoParticles) {
    EmitterScene s(30);
    s.Step(10);
    ASSERT_EQ(s.Live(), 10);
    s.object().SetActive(false);
    // Checked before any step: switching off clears the list at once.
    EXPECT_EQ(s.Live(), 0);
    s.object().transform.localPosition = Vec3(-5, 2, 3);
    s.Step(10);
    EXPECT_EQ(s.Live(), 0);
    // Back on, it plays again from where the object is now, with no streak from where it was.
    s.object().SetActive(true);
    s.Step(2);
    ASSERT_EQ(s.Live(), 2);
    for (const auto& p : s.em->particles()) EXPECT_EQ(p.position, Vec3(-5, 2, 3));

    s.em->playOnEnable = false;
    // Both lines are needed, as the flag governs the next activation and Stop ends the current
    // play.
    s.em->Stop();
    s.object().SetActive(false);
    s.object().SetActive(true);
    s.Step(5);
    EXPECT_EQ(s.Live(), 0);
    EXPECT_FALSE(s.em->isPlaying());
}

TEST(ParticleEmitter, ReplaysTheSameParticlesAndLeavesTheGameStreamAlone) {
    const auto run = [](EmitterScene& s) {
        s.em->startSpeed = 2;
        s.em->gravity = Vec3(0, -3, 0);
        s.Step(20);
        // Returns a copy of the list, so the result no longer depends on the emitter.
        return s.em->particles();
    };
    EmitterScene a(30), b(30);
    const auto pa = run(a), pb = run(b);
    ASSERT_EQ(pa.size(), pb.size());
    float spread = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].position, pb[i].position);
        spread = std::max(spread, glm::length(pa[i].position - Vec3(1, 2, 3)));
    }
    // Guards against a hollow match in which no particle ever left the emission point.
    EXPECT_GT(spread, 0.5f);
    eng::Engine plain;
    // The plain engine has drawn nothing, so equal next values mean that 20 frames of emission
    // took nothing from this stream.
    EXPECT_EQ(a.engine.random().NextU64(), plain.random().NextU64());
}

}  // namespace
