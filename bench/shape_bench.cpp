// The fit check runs after every change of the board with no caching: at most 3 shapes x 54
// anchors x the shape's cells per pass. These show what one pass costs, as a pure search and
// on the real scene.
#include <benchmark/benchmark.h>

#include "app/Games.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/stackrise/StackriseScene.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeRules.h"

namespace {

// The plus of five cubes on a checkerboard: every anchor is tried and every walk fails late.
void BM_FitSearchNothingFits(benchmark::State& state) {
    ShapeRules::FitGrid grid;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) grid.usable[c][r] = (c + r) % 2 == 0 || r == 4;
    const std::vector<eng::Vec3> plus = ShapeRules::StepList(
        {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {1, 0, 2}});
    for (auto _ : state) benchmark::DoNotOptimize(ShapeRules::FindFit(grid, plus));
}
BENCHMARK(BM_FitSearchNothingFits);

// One whole fit check on the scene: three five-cube shapes that only fit at the last anchors.
void BM_FitCheckPassOnTheBoard(benchmark::State& state) {
    eng::Engine engine;
    eng::Prefs prefs = eng::Prefs::InMemory();
    prefs.SetInt(PrefKeys::HighScoreSt, 1);
    engine.prefs = &prefs;
    RegisterStackriseScenes(engine, app::DefaultAssetDir());
    engine.LoadSceneNow("Stackrise");
    engine.StepFrame();
    auto* scene = engine.activeScene();
    auto* bm = scene->FindAny("BoardManager")->GetComponent<BoardManager>();
    auto* sc = scene->FindAny("ShapeChecker")->GetComponent<ShapeChecker>();
    bm->staticMode = true;
    bm->tetMode = false;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 9; ++r) {
            auto* cube = bm->allBlocks[c][r]->GetComponent<CubeMan>();
            cube->gameObject().SetActive(true);
            cube->BlackBlock = c < 3;  // only the right half can take a shape
        }
    sc->CurrMinos.clear();
    for (int p : {28, 29, 32}) {
        sc->ShowTemplate(p, 2.1f);
        sc->CurrMinos.push_back(sc->PrefMinos[p]);
    }
    for (auto _ : state) {
        bm->FreshFitCheck();
        benchmark::DoNotOptimize(bm->canDraw);
    }
}
BENCHMARK(BM_FitCheckPassOnTheBoard);

void BM_StepListOfATrace(benchmark::State& state) {
    const std::vector<eng::Vec3> trace{{2, 0, 4}, {1, 0, 4}, {1, 0, 5}, {0, 0, 5}, {1, 0, 6}};
    for (auto _ : state) benchmark::DoNotOptimize(ShapeRules::StepList(trace));
}
BENCHMARK(BM_StepListOfATrace);

}  // namespace
