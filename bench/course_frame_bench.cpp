// A busy frame of the ball course at 540 x 960 on the offscreen GL surface: the real
// "BallCourse" scene on generated courses (level 21 on), played by its autoplayer, so the
// follow camera moves on every frame and every frame is drawn whole, with the balls in
// flight, knocked targets, bursts, the trail and the screen. The frame is the player's look,
// the engine's step (physics included), the drawing and waiting for GL to finish, in process
// CPU time. Run with LP_NUM_THREADS=1 for the one-core figure; the target is a p99 within a
// 30 fps frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

#include "GameRig.h"
#include "Quick.h"
#include "engine/render/Renderer.h"
#include "game/common/PrefKeys.h"

namespace {

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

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
        const double t0 = CpuMs();
        frame();
        ms.push_back(CpuMs() - t0);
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

}  // namespace
