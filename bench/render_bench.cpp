// What drawing a frame costs, headless on the offscreen GL context at 540 x 960: an empty
// frame (clear and present) against a frame of a puzzle game in progress (54 cube sprites on
// 54 floor tiles, the in-game texts and a full-screen panel). The target: a game frame costs
// at most twice an empty one. Each frame waits for the GL to finish, so drawing is counted.
// Run with LP_NUM_THREADS=1 for the single-core figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "GameRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseLooks.h"
#include "platform/Platform.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

struct Rig {
    std::unique_ptr<plat::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    eng::Engine engine;

    Rig() {
        platform = bench::OffscreenPlatform();
        RegisterStackriseLooks(engine.content());
        renderer = std::make_unique<eng::Renderer>(*platform, eng::SpriteAtlas(engine.content().pictures()));
        engine.RegisterScene("board", BuildBoard);
        engine.LoadSceneNow("board");
        engine.StepFrame();
    }

    static void BuildBoard(eng::Scene& s) {
        eng::SceneObject* cam = s.CreateObject("Main Camera");
        cam->transform.localPosition = Vec3(2.5f, 10, 5);
        cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
        auto* c = cam->AddComponent<eng::Camera>();
        c->orthographicSize = 8;
        for (int col = 0; col < 6; ++col) {
            for (int row = 0; row < 9; ++row) {
                for (const char* sprite : {"tile", "cube"}) {
                    const bool cube = sprite[0] == 'c';
                    std::string name = "(";
                    name.append(std::to_string(col)).append(", ").append(std::to_string(row)).append(")");
                    eng::SceneObject* o = s.CreateObject(name);
                    o->transform.localPosition = Vec3(col, cube ? 0.0f : -0.5f, row);
                    o->transform.localRotation = eng::EulerDegrees(90, 0, 0);
                    auto* sr = o->AddComponent<eng::SpriteRenderer>();
                    sr->sprite = sprite;
                    sr->color = cube ? Color::Rgb255(62, 140, 214) : Color::Rgb255(40, 60, 100);
                }
            }
        }
        eng::SceneObject* canvas = s.CreateObject("Canvas");
        canvas->AddComponent<eng::Canvas>();
        auto control = [&](const char* name, Vec2 min, Vec2 max) {
            eng::SceneObject* o = s.CreateObject(name, canvas);
            auto* rt = o->AddComponent<eng::RectTransform>();
            rt->anchorMin = min;
            rt->anchorMax = max;
            rt->sizeDelta = Vec2(0, 0);
            return o;
        };
        const std::pair<const char*, const char*> texts[] = {
            {"Score", "1250"}, {"Best", "Best 4210"}, {"Stage", "Stage 3"}, {"Bar", "0/120"}, {"Combo", "Combo x2"},
        };
        float y = 0.95f;
        for (const auto& [name, text] : texts) {
            auto* t = control(name, {0.1f, y - 0.05f}, {0.9f, y})->AddComponent<eng::Text>();
            t->text = text;
            t->fontSize = 40;
            y -= 0.05f;
        }
        auto* panel = control("Panel", {0, 0}, {1, 1})->AddComponent<eng::Image>();
        panel->color = Color(0, 0, 0, 0.3f);
    }
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void EmptyFrame(Rig& r) {
    r.renderer->RenderEmpty(Color::Rgb255(49, 77, 121));
    r.platform->Present();
    r.renderer->Finish();
}

void GameFrame(Rig& r) {
    // The same scene every time: the renderer would skip it as unchanged, so it is told to
    // draw it whole, which is what this measures.
    r.renderer->Invalidate();
    r.renderer->Render(*r.engine.activeScene());
    r.platform->Present();
    r.renderer->Finish();
}

void BM_EmptyFrame(benchmark::State& state) {
    Rig& r = TheRig();
    for (auto _ : state) EmptyFrame(r);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameFrame(benchmark::State& state) {
    Rig& r = TheRig();
    for (auto _ : state) GameFrame(r);
    state.counters["draw_calls"] = r.renderer->lastDrawCalls();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both frames alternately in one loop, so machine noise hits them alike: the ratio is the target.
void BM_GameOverEmpty(benchmark::State& state) {
    Rig& r = TheRig();
    using Clock = std::chrono::steady_clock;
    double empty = 0, game = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        EmptyFrame(r);
        const auto t1 = Clock::now();
        GameFrame(r);
        const auto t2 = Clock::now();
        empty += std::chrono::duration<double, std::milli>(t1 - t0).count();
        game += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["empty_ms"] = empty / n;
    state.counters["game_ms"] = game / n;
    state.counters["ratio"] = empty > 0 ? game / empty : 0;
}
BENCHMARK(BM_GameOverEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
