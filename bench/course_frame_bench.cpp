// A busy frame of the ball course at 540 x 960 on the offscreen GL surface: the real
// "BallCourse" scene on generated courses (level 21 on), played by its autoplayer, so the
// follow camera moves on every frame and nearly every frame is drawn whole (only the road and
// the ground stay put on screen), with the balls in flight, knocked targets, bursts, the
// trail and the screen. The frame is the player's look,
// the engine's step (physics included), the drawing and waiting for GL to finish, in process
// CPU time. Run with LP_NUM_THREADS=1 for the one-core figure; the target is a p99 within a
// 30 fps frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "GameRig.h"
#include "Quick.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"
#include "game/ballcourse/BallCourseKeys.h"

namespace {

using bench::ProcessCpuMs;

void BM_CourseFrame(benchmark::State& state) {
    auto platform = bench::OffscreenPlatform();
    eng::PlayerOptions options;
    options.seed = 5;
    bench::AutoplayedGame game(options, "BallCourse", {{PrefKeys::LastLevel, 20}});
    eng::Renderer renderer(*platform, eng::SpriteAtlas(game.engine->content().pictures()));
    const auto frame = [&] {
        game.Step();
        renderer.Render(*game.engine->activeScene());
        platform->Present();
        renderer.Finish();
    };
    for (int i = 0; i < 30; ++i) frame();  // play has started, the trail grown, GL warm

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    double filled = 0, items = 0, fromLayer = 0;
    for (auto _ : state) {
        const double t0 = ProcessCpuMs();
        frame();
        ms.push_back(ProcessCpuMs() - t0);
        filled += static_cast<double>(renderer.lastFilledPixels());
        items += renderer.lastItemCount();
        fromLayer += renderer.lastLayerItemCount();
    }
    const double whole = static_cast<double>(platform->DrawableWidth()) * platform->DrawableHeight();
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const std::size_t at99 = std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99));
    state.counters["frame_ms"] = mean;
    state.counters["frame_p99_ms"] = ms[at99];
    state.counters["draw_calls"] = renderer.lastDrawCalls();
    // The share of the frame's pixels filled, and of its items served from the cached layer.
    state.counters["filled_share"] = filled / (whole * static_cast<double>(ms.size()));
    state.counters["layer_hit"] = items > 0 ? fromLayer / items : 0;
}
// A full pass down the course is some 630 frames.
BENCHMARK(BM_CourseFrame)->Unit(benchmark::kMillisecond)->Iterations(bench::Quick() ? 150 : 700)->UseRealTime();

// The course as a player's window costs it: the same autoplayed levels in a real window (run
// under Xvfb; skipped without a display), the process's CPU a second at 30 frames a second
// (step, drawing, the copy onto the window, the swap), against a window that only clears and
// presents, in blocks side by side so machine noise hits both alike. Both keep to 30 frames
// a second, sleeping between frames as the programs do: a waking process pays for caches
// gone cold, which back-to-back frames would hide from the empty window's figure. Argument 1 keeps every
// frame in the kept target first, as windows did before frames drawn whole went straight
// onto the back buffer. Run with LP_NUM_THREADS=1 for the one-core figure.
void BM_CourseWindowAgainstEmptyWindow(benchmark::State& state) {
    std::unique_ptr<plat::Platform> platform = bench::WindowOrSkip(state);
    if (!platform) return;
    eng::PlayerOptions options;
    options.seed = 5;
    bench::AutoplayedGame game(options, "BallCourse", {{PrefKeys::LastLevel, 20}});
    eng::Renderer renderer(*platform, eng::SpriteAtlas(game.engine->content().pictures()));
    if (state.range(0) == 1) renderer.keepsFrame = true;
    if (state.range(0) == 2) renderer.keepsFrame = false;
    std::vector<plat::InputEvent> events;
    double stepMs = 0;
    auto next = std::chrono::steady_clock::now();
    const auto pace = [&] {
        next += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(next);
    };
    const auto gameFrame = [&] {
        platform->PollEvents(events);
        events.clear();
        const double s0 = ProcessCpuMs();
        game.Step();
        stepMs += ProcessCpuMs() - s0;
        renderer.Render(*game.engine->activeScene());
        if (renderer.lastFrameDrawn()) platform->Present();
        renderer.Finish();
        pace();
    };
    for (int i = 0; i < 60; ++i) gameFrame();  // play has started, GL warm
    stepMs = 0;

    constexpr int kBlock = 60;
    double gameMs = 0, emptyMs = 0;
    long gameFrames = 0, emptyFrames = 0;
    for (auto _ : state) {
        double c0 = ProcessCpuMs();
        for (int i = 0; i < kBlock; ++i) gameFrame();
        gameMs += ProcessCpuMs() - c0;
        gameFrames += kBlock;
        c0 = ProcessCpuMs();
        for (int i = 0; i < kBlock / 4; ++i) {
            platform->PollEvents(events);
            events.clear();
            renderer.RenderEmpty(eng::Color::Rgb255(24, 54, 108));
            platform->Present();
            renderer.Finish();
            pace();
        }
        emptyMs += ProcessCpuMs() - c0;
        emptyFrames += kBlock / 4;
        renderer.Invalidate();  // the empty frames drew over the window
    }
    const double gamePerSecond = gameFrames ? gameMs / static_cast<double>(gameFrames) * 30.0 : 0;
    const double emptyPerSecond = emptyFrames ? emptyMs / static_cast<double>(emptyFrames) * 30.0 : 0;
    state.counters["game_cpu_ms_per_s"] = gamePerSecond;
    state.counters["empty_cpu_ms_per_s"] = emptyPerSecond;
    state.counters["ratio"] = emptyPerSecond > 0 ? gamePerSecond / emptyPerSecond : 0;
    // The game's own step (autoplayer, physics, UI): what no drawing path can save.
    state.counters["step_cpu_ms_per_s"] = gameFrames ? stepMs / static_cast<double>(gameFrames) * 30.0 : 0;
}
BENCHMARK(BM_CourseWindowAgainstEmptyWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Quick() ? 4 : 12)
    ->UseRealTime();

}  // namespace
