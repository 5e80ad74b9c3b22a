// What a pile of pieces on one spot costs: N targets at the same place in one level, placed and
// stepped for a second, as the course builds a level. Overlapping bodies cost the physics a
// pair each, so the memory grows with N squared; the course files hold at most 128 pieces per
// level or chunk (the shipped ones at most 36). Reported: the peak resident memory the pile
// added and the cost of one frame, on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "app/ProcessStatus.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Canvas.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CoursePieces.h"
#include "game/ballcourse/CourseRules.h"

namespace {

// Lets the peak resident figure start again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_CoursePileAtOneSpot(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    auto entry = std::make_shared<ballcourse::CourseEntry>();
    entry->name = "Pile";
    ballcourse::Piece target;
    target.kind = ballcourse::PieceKind::Target;
    target.at = eng::Vec3(0, 0.4f, 18);
    target.size = eng::Vec3(0.8f);
    target.mass = ballcourse::kTargetMass;
    for (std::size_t k = 0; k < count; ++k) {
        target.name = "Target " + std::to_string(k);
        entry->pieces.push_back(target);
    }
    const eng::ObjectTemplate level = ballcourse::EntryTemplate(entry);

    double addedMb = 0, frameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const long before = app::ReadMemoryStatus().residentKb;
        auto engine = std::make_unique<eng::Engine>(eng::EngineConfig{.seed = 1});
        engine->RegisterScene("Pile", [&](eng::Scene& s) {
            s.System<eng::PhysicsWorld>();
            s.CreateObject(ballcourse::kCourseCanvasName)->AddComponent<eng::Canvas>();
            s.Instantiate(level);
        });
        state.ResumeTiming();
        engine->LoadSceneNow("Pile");
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 30; ++i) engine->StepFrame();
        frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 30;
        state.PauseTiming();
        addedMb = static_cast<double>(app::ReadMemoryStatus().peakResidentKb - before) / 1024;
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = static_cast<double>(count);
    state.counters["peak_added_mb"] = addedMb;
    state.counters["frame_ms"] = frameMs;
}
// 36: the largest shipped level; 128: the limit; 512: a pile the files refuse.
BENCHMARK(BM_CoursePileAtOneSpot)->Arg(36)->Arg(128)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
