// A busy frame of the ball course at 540 x 960 on the offscreen GL surface: the follow camera
// (perspective, pitched down over the road and moving on every frame, so every frame is drawn
// whole), a long floor, some 120 coloured obstacles of every mesh kind, 30 moving balls, the
// lead ball's trail and the screen's progress slider and texts. The frame is the engine's
// step, the drawing and waiting for GL to finish, in process CPU time. Run with
// LP_NUM_THREADS=1 for the one-core figure; the target is a p99 within a 30 fps frame.
//
// The scene is built here, in BuildCourseScene, until the game's own can stand in for it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "GameRig.h"
#include "Quick.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

constexpr float kStartZ = 12, kEndZ = 160;
constexpr float kStep = 7.0f / 30.0f;  // the lead ball's speed: units a frame

// The lead ball runs down the road and back to the start when the road ends; the camera
// follows it, 13 up and 8 behind.
class RunDown : public eng::Component {
public:
    eng::SceneObject* camera = nullptr;
    void Update() override {
        Vec3& at = transform().localPosition;
        at.z += kStep;
        if (at.z > kEndZ) at.z = kStartZ;
        camera->transform.localPosition = Vec3(0, 13, at.z - 8);
    }
};

// Rolls from side to side across the road.
class Sway : public eng::Component {
public:
    float phase = 0, speed = 1;
    void Update() override {
        phase += speed * DeltaTime();
        transform().localPosition.x = 3.5f * std::sin(phase);
    }
};

eng::SceneObject* Mesh(eng::Scene& s, const std::string& name, eng::MeshKind kind, Vec3 at, Vec3 size, Color color) {
    eng::SceneObject* o = s.CreateObject(name);
    o->transform.localPosition = at;
    o->transform.localScale = size;
    auto* m = o->AddComponent<eng::MeshRenderer>();
    m->mesh = kind;
    m->color = color;
    return o;
}

void BuildCourseScene(eng::Scene& s) {
    eng::SceneObject* cam = s.CreateObject("Main Camera");
    cam->transform.localPosition = Vec3(0, 13, kStartZ - 8);
    cam->transform.localRotation = eng::EulerDegrees(50, 0, 0);
    auto* c = cam->AddComponent<eng::Camera>();
    c->orthographic = false;
    c->fieldOfView = 60;
    c->backgroundColor = Color::Rgb255(120, 180, 230);

    Mesh(s, "Floor", eng::MeshKind::Cube, {0, -0.5f, 90}, {10, 1, 190}, Color::Rgb255(70, 80, 96));

    // Obstacles spread over the road; a fixed seed, so every run draws the same course.
    eng::Random rng(11);
    const eng::MeshKind kinds[] = {eng::MeshKind::Cube, eng::MeshKind::Cylinder, eng::MeshKind::Sphere,
                                   eng::MeshKind::Ramp};
    const Color colours[] = {Color::Rgb255(230, 70, 60), Color::Rgb255(60, 170, 230), Color::Rgb255(250, 200, 60),
                             Color::Rgb255(90, 200, 110), Color::Rgb255(200, 90, 210)};
    constexpr int kObstacles = 120;
    for (int i = 0; i < kObstacles; ++i) {
        const eng::MeshKind kind = kinds[i % 4];
        const float z = 20 + 140.0f * (static_cast<float>(i) + rng.Range(0.0f, 1.0f)) / kObstacles;
        const Vec3 size(rng.Range(0.6f, 1.6f), rng.Range(0.5f, 1.5f), rng.Range(0.6f, 1.6f));
        Mesh(s, "Obstacle" + std::to_string(i), kind, {rng.Range(-4.0f, 4.0f), size.y * 0.5f, z}, size,
             colours[i % 5]);
    }
    for (int i = 0; i < 30; ++i) {
        const float z = kStartZ + 4.0f * static_cast<float>(i) + rng.Range(0.0f, 2.0f);
        eng::SceneObject* ball = Mesh(s, "Ball" + std::to_string(i), eng::MeshKind::Sphere, {0, 0.3f, z}, Vec3(0.6f),
                                      Color::Rgb255(250, 250, 250));
        auto* sway = ball->AddComponent<Sway>();
        sway->phase = rng.Range(0.0f, 6.3f);
        sway->speed = rng.Range(1.0f, 3.0f);
    }

    eng::SceneObject* lead = Mesh(s, "Player", eng::MeshKind::Sphere, {0, 0.5f, kStartZ}, Vec3(1), Color(1, 0.5f, 0.1f));
    lead->AddComponent<RunDown>()->camera = cam;
    auto* trail = lead->AddComponent<eng::ParticleEmitter>();
    trail->emissionRate = 60;
    trail->startSpeed = 0.4f;
    trail->startSize = 0.35f;
    trail->maxParticles = 80;
    trail->startColor = Color(1, 0.8f, 0.3f, 0.9f);
    trail->endColor = Color(1, 0.3f, 0.1f, 0);
    trail->SetLifetime(0.8f);

    eng::SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    const auto control = [&](const char* name, Vec2 min, Vec2 max) {
        eng::SceneObject* o = s.CreateObject(name, canvas);
        auto* rt = o->AddComponent<eng::RectTransform>();
        rt->anchorMin = min;
        rt->anchorMax = max;
        rt->sizeDelta = Vec2(0, 0);
        return o;
    };
    auto* progress = control("Progress", {0.15f, 0.93f}, {0.85f, 0.96f})->AddComponent<eng::Slider>();
    progress->SetValue(0.4f);
    const std::pair<const char*, const char*> texts[] = {{"Level", "LEVEL 12"}, {"Diamonds", "245"}, {"Hint", "SWIPE TO THROW"}};
    float y = 0.92f;
    for (const auto& [name, text] : texts) {
        auto* t = control(name, {0.1f, y - 0.05f}, {0.9f, y})->AddComponent<eng::Text>();
        t->text = text;
        t->fontSize = 40;
        y -= 0.06f;
    }
}

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

void BM_CourseFrame(benchmark::State& state) {
    auto platform = bench::OffscreenPlatform();
    eng::Engine engine;
    RegisterStackriseLooks(engine.content());  // the "particle" picture
    eng::Renderer renderer(*platform, eng::SpriteAtlas(engine.content().pictures()));
    engine.RegisterScene("course", BuildCourseScene);
    engine.LoadSceneNow("course");
    const auto frame = [&] {
        engine.StepFrame();
        renderer.Render(*engine.activeScene());
        platform->Present();
        renderer.Finish();
    };
    for (int i = 0; i < 30; ++i) frame();  // the trail grows to its length, GL warms up

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const double t0 = CpuMs();
        frame();
        ms.push_back(CpuMs() - t0);
    }
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const std::size_t at99 = std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99));
    state.counters["frame_ms"] = mean;
    state.counters["frame_p99_ms"] = ms[at99];
    state.counters["draw_calls"] = renderer.lastDrawCalls();
}
// A full pass down the course is some 630 frames.
BENCHMARK(BM_CourseFrame)->Unit(benchmark::kMillisecond)->Iterations(bench::Quick() ? 150 : 700)->UseRealTime();

}  // namespace
