// What the engine's own frame costs before any game work: an empty scene, a scene of 1,000
// objects with one updating component each, and a touch slid over a full board of 54 cube
// colliders (ray casts and press / enter dispatch). All on the fixed 1/30 s step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace {

class Spinner : public eng::Component {
public:
    void Update() override { transform().localPosition.y += DeltaTime(); }
};

class Touchable : public eng::Component {
public:
    void OnPointerDown() override { ++touches; }
    void OnPointerEnter() override { ++touches; }
    int touches = 0;
};

void Report(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameEmptyScene(benchmark::State& state) {
    eng::Engine engine;
    engine.RegisterScene("Empty", [](eng::Scene&) {});
    engine.LoadSceneNow("Empty");
    for (auto _ : state) engine.StepFrame();
    Report(state);
}
BENCHMARK(BM_FrameEmptyScene);

void BM_FrameThousandObjects(benchmark::State& state) {
    eng::Engine engine;
    engine.RegisterScene("Busy", [](eng::Scene& s) {
        for (int i = 0; i < 1000; ++i) s.CreateObject(std::to_string(i))->AddComponent<Spinner>();
    });
    engine.LoadSceneNow("Busy");
    for (auto _ : state) engine.StepFrame();
    Report(state);
}
BENCHMARK(BM_FrameThousandObjects);

// One frame per iteration with a move event over the 6 x 9 board; the finger sweeps the
// rows so every frame lands on another cube.
void BM_FrameTouchSlideOverBoard(benchmark::State& state) {
    eng::Engine engine;
    engine.RegisterScene("Board", [](eng::Scene& s) {
        s.System<eng::PhysicsWorld>();
        s.System<eng::PointerDispatch>();
        eng::SceneObject* cam = s.CreateObject("Main Camera");
        cam->transform.localPosition = {2.5f, 10, 4};
        cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
        cam->AddComponent<eng::Camera>()->orthographicSize = 6;
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 9; ++r) {
                char name[16];
                std::snprintf(name, sizeof name, "(%d, %d)", c, r);
                eng::SceneObject* cube = s.CreateObject(name);
                cube->transform.localPosition = {float(c), 0, float(r)};
                cube->AddComponent<eng::BoxCollider>();
                cube->AddComponent<Touchable>();
            }
    });
    engine.LoadSceneNow("Board");
    eng::Scene& scene = *engine.activeScene();
    std::vector<eng::Vec2> points;
    for (auto& o : scene.objects())
        if (auto p = eng::PointerDispatch::ScreenPointOf(*o); p && o->GetComponent<Touchable>()) points.push_back(*p);
    plat::InputEvent down;
    down.type = plat::InputEvent::Type::PointerDown;
    down.x = points[0].x;
    down.y = points[0].y;
    engine.QueueEvent(down);
    engine.StepFrame();
    std::size_t i = 1;
    for (auto _ : state) {
        plat::InputEvent move;
        move.type = plat::InputEvent::Type::PointerMove;
        move.x = points[i].x;
        move.y = points[i].y;
        i = (i + 1) % points.size();
        engine.QueueEvent(move);
        engine.StepFrame();
    }
    Report(state);
}
BENCHMARK(BM_FrameTouchSlideOverBoard);

}  // namespace
