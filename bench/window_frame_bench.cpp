// What a player's window costs, per scene: each game played by its autoplayer in a real window
// (run under Xvfb), its process CPU time per second of game at 30 frames a second (the step,
// the drawing, the copy onto the window and the swap), against the empty program (an SDL2 + GL
// window that only clears and presents at 30 frames a second, its own process). Each
// iteration is one round: the game's frames, then a run of the empty program, so machine noise
// hits both alike; the figures are the medians over the rounds. Without a display the rows are
// skipped. Run with LP_NUM_THREADS=1 for the one-core figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "GameRig.h"
#include "Quick.h"
#include "engine/render/Renderer.h"

namespace {

using bench::ProcessCpuMs;

// The empty program's CPU a second over a run of this many seconds; 0 when it did not run.
double EmptyProgramMsPerSecond(double seconds) {
    const std::string command = std::string("'") + STACKRISE_EMPTY_GL + "' --seconds " + std::to_string(seconds);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[256];
    double ms = 0;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "idle cpu_ms_per_s=%lf", &ms) == 1) break;
    while (std::fgets(line, sizeof line, pipe)) {
    }
    return pclose(pipe) == 0 ? ms : 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void BM_WindowGameAgainstEmptyWindow(benchmark::State& state, const std::string& scene) {
    std::unique_ptr<plat::Platform> platform = bench::WindowOrSkip(state);
    if (!platform) return;
    eng::PlayerOptions options;
    options.seed = 7;
    options.thinkFrames = 30;
    bench::AutoplayedGame game(options, scene);
    eng::Renderer renderer(*platform, eng::SpriteAtlas(game.engine->content().pictures()));
    std::vector<plat::InputEvent> events;
    double stepMs = 0;
    const auto gameFrame = [&] {
        platform->PollEvents(events);
        events.clear();
        const double s0 = ProcessCpuMs();
        game.Step();
        stepMs += ProcessCpuMs() - s0;
        renderer.Render(*game.engine->activeScene());
        if (renderer.lastFrameDrawn()) platform->Present();
        renderer.Finish();
    };
    for (int i = 0; i < 150; ++i) gameFrame();  // the opening, then a game under way
    stepMs = 0;

    // A round: this many game frames, then the empty program for as long.
    const int block = bench::Quick() ? 30 : 90;
    std::vector<double> gamePerSecond, emptyPerSecond, inProcessPerSecond, ratios, stepPerSecond;
    long gameFrames = 0, filled = 0, drawn = 0, items = 0, fromLayer = 0;
    const double whole = static_cast<double>(platform->DrawableWidth()) * platform->DrawableHeight();
    for (auto _ : state) {
        stepMs = 0;
        double c0 = ProcessCpuMs();
        for (int i = 0; i < block; ++i) {
            gameFrame();
            filled += renderer.lastFilledPixels();
            drawn += renderer.lastFrameDrawn() ? 1 : 0;
            items += renderer.lastItemCount();
            fromLayer += renderer.lastLayerItemCount();
        }
        // At 30 frames a second, a second of game is 30 frames.
        const double g = (ProcessCpuMs() - c0) / block * 30.0;
        gameFrames += block;
        stepPerSecond.push_back(stepMs / block * 30.0);
        // The same clear and present in this process, for comparison: no event loop, no pacing.
        c0 = ProcessCpuMs();
        for (int i = 0; i < block; ++i) {
            platform->PollEvents(events);
            events.clear();
            renderer.RenderEmpty(eng::Color::Rgb255(24, 54, 108));
            platform->Present();
            renderer.Finish();
        }
        inProcessPerSecond.push_back((ProcessCpuMs() - c0) / block * 30.0);
        state.PauseTiming();
        const double e = EmptyProgramMsPerSecond(block / 30.0);
        state.ResumeTiming();
        if (e <= 0) {
            state.SkipWithError("the empty program (" STACKRISE_EMPTY_GL ") did not run or report its CPU");
            return;
        }
        gamePerSecond.push_back(g);
        emptyPerSecond.push_back(e);
        ratios.push_back(g / e);
    }
    state.counters["game_cpu_ms_per_s"] = Median(gamePerSecond);
    state.counters["empty_cpu_ms_per_s"] = Median(emptyPerSecond);
    state.counters["in_process_empty_cpu_ms_per_s"] = Median(inProcessPerSecond);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    // Of the game's CPU a second, what its step took (the autoplayer, the game, the UI's
    // tweens): the part no drawing path can save.
    state.counters["step_cpu_ms_per_s"] = Median(stepPerSecond);
    state.counters["drawn_share"] = gameFrames ? static_cast<double>(drawn) / static_cast<double>(gameFrames) : 0;
    // Of the items (triangles, meshes) of the frames drawn, the share copied from the cached layer.
    state.counters["layer_hit"] = items ? static_cast<double>(fromLayer) / static_cast<double>(items) : 0;
    // Of the window, the share filled a frame, and a drawn frame.
    state.counters["filled_share"] = gameFrames ? static_cast<double>(filled) / (whole * static_cast<double>(gameFrames)) : 0;
    state.counters["filled_share_drawn"] = drawn ? static_cast<double>(filled) / (whole * static_cast<double>(drawn)) : 0;
}

// One row per scene a player plays in a window.
const bool kRegistered = [] {
    for (const char* scene : {"Stackrise", "Numoria", "DrawBoard", "BallCourse"})
        benchmark::RegisterBenchmark((std::string("BM_WindowGameAgainstEmptyWindow/") + scene).c_str(),
                                     [scene](benchmark::State& s) { BM_WindowGameAgainstEmptyWindow(s, scene); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bench::Quick() ? 5 : 7)
            ->UseRealTime();
    return true;
}();

}  // namespace
