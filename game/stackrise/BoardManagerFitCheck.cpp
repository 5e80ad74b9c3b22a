// The board's side of shape recognition: the end of a trace, and the fit check that decides
// after every change of the board whether each offered shape still has a place, and so
// whether play goes on, a row rises or the game ends.
#include <algorithm>
#include <array>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeRules.h"

void BoardManager::CutCubes() {
    drawin = false;
    canDraw = false;
    KeepTrace();
    for (eng::SceneObject* cube : CubesToCut) sc->CubesToCheck.push_back(cube->transform.position());
    sc->PreShapeCheck();
}

void BoardManager::BoardCubes() {
    // Every chain ends in this check; one that completed a stage may have scored since.
    if (lvlCompleted) StageBest();
    if (RiseMoving()) return;
    for (;;) {
        const int last = static_cast<int>(sc->CurrMinos.size()) - 1;
        nullCount = 0;
        counter = 0;
        if (sc->CurrMinos.empty()) {
            // The offer is being refilled; look again once it is there.
            Invoke("BoardCubes", 0.41, [this] { BoardCubes(); });
            return;
        }
        // A pass left over from an offer that has since shrunk starts again from the first slot.
        if (minoCount < 0 || minoCount > last) {
            minoCount = 0;
            noPosMino = 0;
        }
        BlockParent* shape = sc->CurrMinos[minoCount];

        bool nothingFits = false;
        if (!shape->SingleCube()) {
            std::array<std::array<bool, ShapeRules::kBoardHeight>, ShapeRules::kBoardWidth> occupied{};
            for (int c = 0; c < kColumns; ++c)
                for (int r = 0; r < kRows; ++r) occupied[c][r] = allBlocks[c][r] && allBlocks[c][r]->activeSelf();
            height = ShapeRules::HeightOf(occupied);

            if (tetMode && !lvlCompleted) {
                bool topTaken = false;
                for (int c = 0; c < kColumns; ++c) {
                    if (!occupied[c][kRows - 1]) continue;
                    topTaken = true;
                    if (auto* cube = allBlocks[c][kRows - 1]->GetComponent<CubeMan>()) cube->Alerting();
                }
                if (topTaken) StartRoutine("AlertSounds", AlertSounds());
            }

            const ShapeRules::FitGrid grid = TraceableGrid(height);
            counter = static_cast<int>(shape->diffs.size());
            if (auto fit = ShapeRules::FindFit(grid, shape->diffs, &nullCount)) {
                checkx = dx = fit->column;
                checkz = dz = fit->row;
                shape->EnabledColor();
                if (minoCount >= last) {
                    if (!lvlCompleted && !gameOver) AllowTracing();
                    return;
                }
                ++minoCount;
                continue;
            }
            shape->NonMachedColor();
            nothingFits = noPosMino == last;
            ++noPosMino;
            if (minoCount < last) {
                ++minoCount;
                continue;
            }
        }

        if (!nothingFits) {
            // A single cube always fits; so does the pass when an earlier shape found a place.
            if (minoCount >= last) {
                if (height <= 1) {
                    StartRoutine("IncreaseFullRow", IncreaseFullRow());
                    return;
                }
                if (!lvlCompleted && !gameOver) AllowTracing();
                return;
            }
            ++minoCount;
            continue;
        }

        if (sc->Filled) {
            minoCount = 0;
            noPosMino = 0;
            StartRoutine("IncreaseFullRow", IncreaseFullRow());
            sc->SCheck();
        } else if (height < kRows) {
            StartRoutine("IncreaseFullRow", IncreaseFullRow());
        } else {
            NoFitEnd();
        }
        return;
    }
}

ShapeRules::FitGrid BoardManager::TraceableGrid(int rows) const {
    ShapeRules::FitGrid grid;
    grid.width = std::min(width, kColumns);
    grid.height = std::min(rows, kRows);
    for (int c = 0; c < grid.width; ++c) {
        for (int r = 0; r < grid.height; ++r) {
            eng::SceneObject* o = allBlocks[c][r];
            if (!o || !o->activeSelf()) continue;
            auto* cube = o->GetComponent<CubeMan>();
            grid.usable[c][r] = cube && !cube->BlackBlock && !cube->drawed;
        }
    }
    return grid;
}

namespace {
std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

void BoardManager::NameCheck() {
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            eng::SceneObject* cube = allBlocks[c][r];
            if (!cube) continue;
            const eng::Vec3 p = cube->transform.position();
            eng::Log::Info("Block (" + std::to_string(c) + ", " + std::to_string(r) + ") on the " + Num(p.x) + ", " +
                           Num(p.z));
        }
    }
}
