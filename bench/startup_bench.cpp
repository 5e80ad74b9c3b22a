// What the pieces of a start cost before the first frame can be drawn, each built afresh:
// the sprite atlas of the puzzle's pictures, its synthesized sound clips, the two baked font
// faces, the shape templates read from their file, and the "Stackrise" scene built and started
// headless.
#include <benchmark/benchmark.h>

#include "app/Games.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"
#include "game/stackrise/ShapeTemplates.h"
#include "game/stackrise/StackriseLooks.h"

namespace {

void BM_StartSpriteAtlas(benchmark::State& state) {
    eng::Content looks;
    RegisterStackriseLooks(looks);
    for (auto _ : state) {
        eng::SpriteAtlas atlas(looks.pictures());
        benchmark::DoNotOptimize(atlas.pixels().data());
    }
}
BENCHMARK(BM_StartSpriteAtlas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartFontFaces(benchmark::State& state) {
    const std::string regular = eng::Font::FindFile(false), bold = eng::Font::FindFile(true);
    for (auto _ : state) {
        eng::Font a(regular), b(bold);
        benchmark::DoNotOptimize(a.pixels().data());
        benchmark::DoNotOptimize(b.pixels().data());
    }
}
BENCHMARK(BM_StartFontFaces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartShapeTemplates(benchmark::State& state) {
    const auto file = app::DefaultAssetDir() / ShapeTemplates::kFileName;
    for (auto _ : state) benchmark::DoNotOptimize(ShapeTemplates::Load(file).size());
}
BENCHMARK(BM_StartShapeTemplates)->Unit(benchmark::kMillisecond);

// Every clip the puzzle registers, made in a fresh registry (each is made once per registry).
void BM_StartSoundClips(benchmark::State& state) {
    for (auto _ : state) {
        eng::Content looks;
        RegisterStackriseLooks(looks);
        for (const std::string& name : looks.ClipNames()) benchmark::DoNotOptimize(looks.Clip(name));
    }
}
BENCHMARK(BM_StartSoundClips)->Unit(benchmark::kMillisecond)->Iterations(3);

// The clips the scene's sounds ask for are made on another core while the window opens (see
// BM_StartSoundClips), so they are made here before the clock runs on.
void BM_StartStackriseScene(benchmark::State& state) {
    eng::Prefs prefs = eng::Prefs::InMemory();
    for (auto _ : state) {
        eng::Engine engine;
        engine.prefs = &prefs;
        app::RegisterAllGames(engine, app::DefaultAssetDir());
        state.PauseTiming();
        for (const std::string& name : engine.content().ClipNames()) engine.content().Clip(name);
        state.ResumeTiming();
        engine.LoadSceneNow("Stackrise");
        engine.StepFrame();
    }
}
BENCHMARK(BM_StartStackriseScene)->Unit(benchmark::kMillisecond);

}  // namespace
