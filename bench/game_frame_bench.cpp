// What drawing costs in the real game: the "Stackrise" scene with a rising-mode game in
// progress (the autoplayer playing it) at 540 x 960 on the offscreen GL surface, against an
// empty frame (clear and present only) drawn in the same loop, so machine noise hits both
// alike. Each frame waits for GL to finish; the time is the process's CPU time, the software
// rasteriser's threads included. Run with LP_NUM_THREADS=1 for the one-core figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <optional>
#include <vector>

#include "GameRig.h"
#include "Quick.h"
#include "engine/render/Renderer.h"

namespace {

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + ts.tv_nsec * 1e-6;
}

struct Figures {
    double mean = 0, p99 = 0;
};

Figures Summarise(std::vector<double> ms) {
    Figures f;
    if (ms.empty()) return f;
    f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    f.p99 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
    return f;
}

// Blocks of game frames, each block followed by empty frames on the same target, so noise
// hits both alike. An empty frame leaves the target cleared, so the first game frame after
// it is drawn whole: the figures include that cost as a player's window would (the window
// is cleared whenever it is exposed or resized).
void Compare(benchmark::State& state, std::optional<bool> keepsFrame) {
    bench::GameRig rig;
    rig.renderer->keepsFrame = keepsFrame;
    constexpr int kGameFrames = 40, kEmptyFrames = 8;
    std::vector<double> game, empty;
    game.reserve(8192);
    empty.reserve(2048);
    long filled = 0, drawn = 0, items = 0, fromLayer = 0;
    const double whole = 540.0 * 960.0;
    for (auto _ : state) {
        for (int i = 0; i < kGameFrames; ++i) {
            rig.Step();
            const double c0 = CpuMs();
            rig.renderer->Render(*rig.engine().activeScene());
            // A window presents only what was drawn; the offscreen target presents nothing.
            if (rig.renderer->lastFrameDrawn()) rig.platform->Present();
            rig.renderer->Finish();
            game.push_back(CpuMs() - c0);
            filled += rig.renderer->lastFilledPixels();
            drawn += rig.renderer->lastFrameDrawn() ? 1 : 0;
            items += rig.renderer->lastItemCount();
            fromLayer += rig.renderer->lastLayerItemCount();
        }
        for (int i = 0; i < kEmptyFrames; ++i) {
            const double c0 = CpuMs();
            rig.renderer->RenderEmpty(eng::Color::Rgb255(24, 54, 108));
            rig.platform->Present();
            rig.renderer->Finish();
            empty.push_back(CpuMs() - c0);
        }
    }
    const Figures g = Summarise(game), e = Summarise(empty);
    state.counters["game_ms"] = g.mean;
    state.counters["game_p99_ms"] = g.p99;
    state.counters["empty_ms"] = e.mean;
    state.counters["empty_p99_ms"] = e.p99;
    state.counters["ratio"] = e.mean > 0 ? g.mean / e.mean : 0;
    state.counters["ratio_p99"] = e.p99 > 0 ? g.p99 / e.p99 : 0;
    state.counters["drawn_share"] = game.empty() ? 0 : static_cast<double>(drawn) / static_cast<double>(game.size());
    state.counters["filled_share"] = game.empty() ? 0 : static_cast<double>(filled) / (whole * static_cast<double>(game.size()));
    state.counters["games"] = rig.player().gamesPlayed();
    // Of the items (triangles, meshes) of the frames drawn, the share copied from the cached layer.
    state.counters["layer_hit"] = items ? static_cast<double>(fromLayer) / static_cast<double>(items) : 0;
}

// The offscreen target keeps its picture: only what changed is drawn again.
void BM_GameFrameAgainstEmptyFrame(benchmark::State& state) { Compare(state, std::nullopt); }
BENCHMARK(BM_GameFrameAgainstEmptyFrame)->Unit(benchmark::kMillisecond)->Iterations(bench::Quick() ? 8 : 40)->UseRealTime();

// As in a window: a frame with any change is drawn whole, an unchanged one not at all.
void BM_GameFrameWholeRedrawAgainstEmptyFrame(benchmark::State& state) { Compare(state, false); }
BENCHMARK(BM_GameFrameWholeRedrawAgainstEmptyFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Quick() ? 8 : 40)
    ->UseRealTime();

// What a fresh renderer costs before and in its first frames: making it (programs linked, the
// flat shaders warmed), the home screen's first frame, and the dearest of the next frames as
// the player starts a game (its first board with meshes). The software rasteriser compiles a
// shader for each blend and depth state the first time one is drawn; a frame that does so
// costs tens of ms.
void BM_FirstFrames(benchmark::State& state) {
    double create = 0, first = 0, worst = 0;
    for (auto _ : state) {
        auto platform = bench::OffscreenPlatform();
        bench::AutoplayedGame game(eng::PlayerOptions{});
        eng::SpriteAtlas atlas(game.engine->content().pictures());
        double c0 = CpuMs();
        eng::Renderer renderer(*platform, std::move(atlas));
        create += CpuMs() - c0;
        double frameWorst = 0;
        for (int i = 0; i < 90; ++i) {
            game.Step();
            c0 = CpuMs();
            renderer.Render(*game.engine->activeScene());
            renderer.Finish();
            const double ms = CpuMs() - c0;
            if (i == 0) first += ms;
            else frameWorst = std::max(frameWorst, ms);
        }
        worst += frameWorst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["create_ms"] = create / n;
    state.counters["first_frame_ms"] = first / n;
    state.counters["worst_next_ms"] = worst / n;
}
BENCHMARK(BM_FirstFrames)->Unit(benchmark::kMillisecond)->Iterations(bench::Quick() ? 2 : 5)->UseRealTime();

}  // namespace
