// What a player's window costs: the "Stackrise" scene played by its autoplayer in a real window
// (run under Xvfb), its process CPU time per second of game at 30 frames a second (the step,
// the drawing, the copy onto the window and the swap), against a window that only clears and
// presents, in blocks side by side so machine noise hits both alike. Without a display the row
// is skipped. Run with LP_NUM_THREADS=1 for the one-core figure.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "GameRig.h"
#include "Quick.h"
#include "engine/render/Renderer.h"

namespace {

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

void BM_WindowGameAgainstEmptyWindow(benchmark::State& state) {
    std::unique_ptr<plat::Platform> platform;
    try {
        plat::PlatformConfig config;  // a window of the game's size
        platform = plat::CreatePlatform(config);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    eng::PlayerOptions options;
    options.seed = 7;
    options.thinkFrames = 30;
    bench::AutoplayedGame game(options);
    eng::Renderer renderer(*platform, eng::SpriteAtlas(game.engine->content().pictures()));
    std::vector<plat::InputEvent> events;
    double stepMs = 0;
    const auto gameFrame = [&] {
        platform->PollEvents(events);
        events.clear();
        const double s0 = CpuMs();
        game.Step();
        stepMs += CpuMs() - s0;
        renderer.Render(*game.engine->activeScene());
        if (renderer.lastFrameDrawn()) platform->Present();
        renderer.Finish();
    };
    for (int i = 0; i < 150; ++i) gameFrame();  // the home screen, then a game under way
    stepMs = 0;

    constexpr int kBlock = 60;
    double gameMs = 0, emptyMs = 0;
    long gameFrames = 0, emptyFrames = 0, filled = 0, drawn = 0, items = 0, fromLayer = 0;
    const double whole = static_cast<double>(platform->DrawableWidth()) * platform->DrawableHeight();
    for (auto _ : state) {
        double c0 = CpuMs();
        for (int i = 0; i < kBlock; ++i) {
            gameFrame();
            filled += renderer.lastFilledPixels();
            drawn += renderer.lastFrameDrawn() ? 1 : 0;
            items += renderer.lastItemCount();
            fromLayer += renderer.lastLayerItemCount();
        }
        gameMs += CpuMs() - c0;
        gameFrames += kBlock;
        c0 = CpuMs();
        for (int i = 0; i < kBlock / 4; ++i) {
            platform->PollEvents(events);
            events.clear();
            renderer.RenderEmpty(eng::Color::Rgb255(24, 54, 108));
            platform->Present();
            renderer.Finish();
        }
        emptyMs += CpuMs() - c0;
        emptyFrames += kBlock / 4;
    }
    // At 30 frames a second, a second of game is 30 frames.
    const double gamePerSecond = gameFrames ? gameMs / static_cast<double>(gameFrames) * 30.0 : 0;
    const double emptyPerSecond = emptyFrames ? emptyMs / static_cast<double>(emptyFrames) * 30.0 : 0;
    state.counters["game_cpu_ms_per_s"] = gamePerSecond;
    state.counters["empty_cpu_ms_per_s"] = emptyPerSecond;
    state.counters["ratio"] = emptyPerSecond > 0 ? gamePerSecond / emptyPerSecond : 0;
    // Of the game's CPU a second, what its step took (the autoplayer, the game, the UI's
    // tweens): the part no drawing path can save.
    state.counters["step_cpu_ms_per_s"] = gameFrames ? stepMs / static_cast<double>(gameFrames) * 30.0 : 0;
    state.counters["drawn_share"] = gameFrames ? static_cast<double>(drawn) / static_cast<double>(gameFrames) : 0;
    // Of the items (triangles, meshes) of the frames drawn, the share copied from the cached layer.
    state.counters["layer_hit"] = items ? static_cast<double>(fromLayer) / static_cast<double>(items) : 0;
    state.counters["filled_share"] = gameFrames ? static_cast<double>(filled) / (whole * static_cast<double>(gameFrames)) : 0;
}
BENCHMARK(BM_WindowGameAgainstEmptyWindow)->Unit(benchmark::kMillisecond)->Iterations(bench::Quick() ? 5 : 30)->UseRealTime();

}  // namespace
