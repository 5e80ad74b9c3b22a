// Recognition of a finished trace against the offer, and the supply that keeps the offer
// filled. The screens of the same controller live in ShapeCheckerScreens.cpp.
#include "game/stackrise/ShapeChecker.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <span>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/MainCam.h"
#include "game/stackrise/ShapeRules.h"

namespace {

// Where an offered shape is drawn: three even slots over the board's columns 0-1, 2-3 and
// 4-5, between the board's top row and the header, whatever the window's shape. A shape is
// drawn as large as its slot allows, up to a cap, so a long one shrinks to stay clear.
constexpr float kSlotCentreX[3] = {0.5f, 2.5f, 4.5f};
constexpr float kSlotCentreZ = 9.45f;
constexpr float kSlotWidth = 1.85f;
constexpr float kSlotHeight = 1.58f;
constexpr float kLargestCell = 0.52f;

int SlotOf(float x) { return x < 1.0f ? 0 : x < 3.1f ? 1 : 2; }

// The recogniser compares a trace's whole steps with the children's, and the rules' place of
// the shape (its own position) stays where the supply put it. So only the children move, laid
// out afresh from their grid places on every showing and shifted by an offset on a 1/1024 grid:
// a grid place plus such an offset is exact in a float, and the steps stay whole however often
// the shape is shown.
void DrawInSlot(BlockParent& t, float x) {
    if (t.childs.empty()) return;
    if (t.gridCells.size() != t.childs.size()) {
        t.gridCells.clear();
        for (const eng::Transform* c : t.childs) t.gridCells.push_back(c->localPosition);
    }
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const eng::Vec3& g : t.gridCells) {
        x0 = std::min(x0, g.x), x1 = std::max(x1, g.x);
        z0 = std::min(z0, g.z), z1 = std::max(z1, g.z);
    }
    const float across = x1 - x0 + 1, up = z1 - z0 + 1;
    const float cell = std::min({kLargestCell, kSlotWidth / across, kSlotHeight / up});
    const eng::Vec3 centre((x0 + x1) * 0.5f, 0.0f, (z0 + z1) * 0.5f);
    const eng::Vec3 shift(kSlotCentreX[SlotOf(x)] - x, 0.0f, kSlotCentreZ - ShapeChecker::kOfferZ);
    auto onFineGrid = [](float v) { return std::round(v * 1024.0f) / 1024.0f; };
    const float dx = onFineGrid(shift.x / cell - centre.x), dz = onFineGrid(shift.z / cell - centre.z);
    for (std::size_t k = 0; k < t.childs.size(); ++k) {
        eng::Transform* c = t.childs[k];
        c->localPosition = eng::Vec3(t.gridCells[k].x + dx, c->localPosition.y, t.gridCells[k].z + dz);
    }
    // The show animation grows the shape to its cell size.
    if (t.minoAnim)
        for (eng::AnimClip& clip : t.minoAnim->clips)
            if (clip.name == "MinoAnim" && !clip.curves.empty() && clip.curves[0].keys.size() == 3) {
                clip.curves[0].keys[1].value = eng::Vec3(cell * 1.12f);
                clip.curves[0].keys[2].value = eng::Vec3(cell);
            }
}

}  // namespace

void ShapeChecker::PreShapeCheck() {
    if (CubesToCheck.size() != 1) {
        ShapeCheck();
        return;
    }
    // The first single cube on offer, shown or not.
    int slot = -1;
    for (std::size_t i = 0; i < CurrMinos.size(); ++i) {
        if (CurrMinos[i]->SingleCube()) {
            slot = static_cast<int>(i);
            break;
        }
    }
    if (slot < 0) {
        diffsOfCubes.clear();
        CubesToCheck.clear();
        bm->NoMacth();
        if (mc) mc->DoShake(2);
        return;
    }
    if (bm->tetMode) {
        ReplaceSingle(slot);
    } else {
        Filled = false;
        CurrMinos[slot]->Disble();
        CurrMinos.erase(CurrMinos.begin() + slot);
        if (CurrMinos.empty()) FillMinos();
    }
    CubesToCheck.clear();
    bm->CCutting();
}

void ShapeChecker::ReplaceSingle(int slot) {
    const ShapeRules::PickRange range = ShapeRules::SingleReplacementRange(slot, onerLimit);
    min = range.min;
    max = range.max;
    xStt = range.x;
    ShapeRules::SupplyRuns runs{oner, fourer, miniminor};
    const int p = ShapeRules::PickSingleReplacement(slot, onerLimit, runs, Drawer(), OnDisplayTest(),
                                                    [](const std::string& line) { eng::Log::Warning(line); });
    oner = runs.oner;
    fourer = runs.fourer;
    miniminor = runs.miniminor;

    BlockParent* used = CurrMinos[slot];
    ShowTemplate(p, xStt);
    used->gameObject().SetActive(false);
    CurrMinos[slot] = PrefMinos[p];
}

void ShapeChecker::ShapeCheck() {
    // The trace's points are dropped below either way, so they are sorted where they lie.
    ShapeRules::SortPoints(CubesToCheck);
    ShapeRules::StepsOfSorted(CubesToCheck, diffsOfCubes);

    std::array<ShapeRules::OfferSlot, 8> slots{};
    const std::size_t count = std::min(CurrMinos.size(), slots.size());
    for (std::size_t k = 0; k < count; ++k) slots[k] = {&CurrMinos[k]->diffs, CurrMinos[k]->OnDisplay()};
    const int i = ShapeRules::FirstMatch(diffsOfCubes, std::span(slots.data(), count));
    if (i < 0) {
        CubesToCheck.clear();
        bm->NoMacth();
        if (mc) mc->DoShake(3);
        return;
    }

    BlockParent* matched = CurrMinos[i];
    if (bm->tutoing) bm->Tuto();
    if (!bm->tetMode || bm->tutoing) {
        Filled = false;
        matched->Disble();
        CurrMinos.erase(CurrMinos.begin() + i);
        if (CurrMinos.empty()) Invoke("FillMinos", 0.5, [this] { FillMinos(); });
    } else {
        const ShapeRules::PickRange range = ShapeRules::MatchReplacementRange(i, bm->height);
        xStt = range.x;
        max = range.max;
        min = range.min;
        int p = random().Range(min, max);
        if (CurrMinos.size() < 2) {
            Invoke("FillMinos", 0.5, [this] { FillMinos(); });
            CurrMinos[0]->Disble();
            CurrMinos.erase(CurrMinos.begin());
        } else {
            if (PrefMinos[p]->OnDisplay()) p = PickFree(min, max);
            ShowTemplate(p, xStt);
            matched->gameObject().SetActive(false);
            CurrMinos[i] = PrefMinos[p];
        }
    }
    CubesToCheck.clear();
    bm->CCutting();
}

void ShapeChecker::FillMinos() {
    for (BlockParent* t : CurrMinos) t->gameObject().SetActive(false);
    CurrMinos.clear();
    for (int slot = 0; slot < 3; ++slot) {
        const ShapeRules::PickRange range = ShapeRules::FillRange(slot, onerLimit, bm->tetMode, bm->height);
        min = range.min;
        max = range.max;
        xStt = range.x;
        const int p = PickFree(min, max);
        ShowTemplate(p, xStt);
        CurrMinos.push_back(PrefMinos[p]);
    }
    Filled = true;
}

void ShapeChecker::SCheck() {
    if (CurrMinos.size() > 2) {
        CurrMinos[2]->gameObject().SetActive(false);
        CurrMinos.erase(CurrMinos.begin() + 2);
    }
    ShowTemplate(kRescueShape, ShapeRules::kRescueX);
    CurrMinos.push_back(PrefMinos[kRescueShape]);
    bm->BoardCubes();
}

void ShapeChecker::OnerLimitSw() { onerLimit = onerLimit == 7 ? 10 : 7; }

void ShapeChecker::ShowTemplate(int p, float x) {
    assert(p >= 0 && p < static_cast<int>(PrefMinos.size()));
    BlockParent* t = PrefMinos[p];
    t->transform().SetPosition(eng::Vec3(x, kOfferY, kOfferZ));
    DrawInSlot(*t, x);
    t->Reshow();
}

void ShapeChecker::TutorialOffer(float x0, float x1, float x2) {
    for (BlockParent* t : CurrMinos) t->gameObject().SetActive(false);
    CurrMinos.clear();
    const int shapes[3] = {13, 20, 22};
    const float xs[3] = {x0, x1, x2};
    for (int k = 0; k < 3; ++k) {
        ShowTemplate(shapes[k], xs[k]);
        CurrMinos.push_back(PrefMinos[shapes[k]]);
    }
}

int ShapeChecker::PickFree(int lo, int hi) {
    assert(hi <= static_cast<int>(PrefMinos.size()) && lo < hi);
    return ShapeRules::PickNotShown(lo, hi, Drawer(), OnDisplayTest());
}

ShapeRules::Draw ShapeChecker::Drawer() {
    return [this](int lo, int hi) { return random().Range(lo, hi); };
}

ShapeRules::Shown ShapeChecker::OnDisplayTest() {
    return [this](int p) { return PrefMinos[static_cast<std::size_t>(p)]->OnDisplay(); };
}
