/*
 * Reduces traced points and shape templates to a form that ignores where they lie, then matches,
 * places and replaces shapes with it. Points are sorted and turned into the differences between
 * neighbours; StepsMatch compares two such lists, while FitsAt walks one back out from an anchor
 * cell. Trace and template must therefore go through the same sort, or equal shapes would give
 * different lists. The supply half chooses index ranges with exclusive upper ends and draws from
 * them. The functions keep no state of their own: the run counters live in the caller's
 * SupplyRuns.
 */
#include "game/stackrise/ShapeRules.h"

#include <algorithm>
#include <cmath>

namespace ShapeRules {

void SortPoints(std::vector<eng::Vec3>& points) {
    // An insertion sort is stable and needs no buffer; a trace holds a handful of points.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const eng::Vec3 p = points[i];
        std::size_t j = i;
        // Only x and z decide the order, compared exactly; the strict comparisons leave equal
        // points where they were.
        for (; j > 0 && (p.x < points[j - 1].x || (p.x == points[j - 1].x && p.z < points[j - 1].z)); --j)
            points[j] = points[j - 1];
        points[j] = p;
    }
}

void StepsOfSorted(const std::vector<eng::Vec3>& sorted, std::vector<eng::Vec3>& steps) {
    steps.clear();
    // Writing k + 1 on the left keeps an empty list from wrapping size() - 1 round to a huge
    // number. Sorted points (0,0), (0,1), (1,0), given as x and z, yield the steps (0,-1) and
    // (-1,1).
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) steps.push_back(sorted[k] - sorted[k + 1]);
}

std::vector<eng::Vec3> SortedPoints(std::vector<eng::Vec3> points) {
    SortPoints(points);
    return points;
}

std::vector<eng::Vec3> StepList(std::vector<eng::Vec3> points) {
    SortPoints(points);
    std::vector<eng::Vec3> steps;
    if (points.size() < 2) return steps;
    steps.reserve(points.size() - 1);
    StepsOfSorted(points, steps);
    return steps;
}

bool SameStep(const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < kStepTolerance;
}

bool StepsMatch(const std::vector<eng::Vec3>& trace, const std::vector<eng::Vec3>& shape) {
    // A single cube has no steps, so it can never match here, whatever the offer holds.
    if (trace.empty() || trace.size() != shape.size()) return false;
    for (std::size_t k = 0; k < trace.size(); ++k)
        if (!SameStep(trace[k], shape[k])) return false;
    return true;
}

int FirstMatch(const std::vector<eng::Vec3>& trace, std::span<const OfferSlot> offer) {
    for (std::size_t i = 0; i < offer.size(); ++i)
        if (offer[i].steps && offer[i].onDisplay && StepsMatch(trace, *offer[i].steps)) return static_cast<int>(i);
    return -1;
}

float RoundHalfEven(float v) {
    const float lower = std::floor(v);
    const float frac = v - lower;
    if (frac < 0.5f) return lower;
    if (frac > 0.5f) return lower + 1;
    // Exactly half: 2.5 has the even floor 2 and stays there, 3.5 goes up to 4, and -0.5 goes from
    // -1 up to 0.
    return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}

bool FitsAt(const FitGrid& grid, int column, int row, const std::vector<eng::Vec3>& steps, std::vector<Fit>* cells) {
    if (!grid.Usable(column, row)) return false;
    if (cells) {
        cells->clear();
        cells->push_back(Fit{column, row});
    }
    float x = static_cast<float>(column), z = static_cast<float>(row);
    for (const eng::Vec3& step : steps) {
        // A step is this point minus the next, so subtracting it moves on to the next cube: from
        // column 2, row 3, the step (0,-1) leads to row 4. Rounding each time keeps float error
        // from building up along the walk. After a failed step, cells still holds the part already
        // walked.
        x = RoundHalfEven(x - step.x);
        z = RoundHalfEven(z - step.z);
        if (!grid.Usable(static_cast<int>(x), static_cast<int>(z)) || x < 0 || z < 0) return false;
        if (cells) cells->push_back(Fit{static_cast<int>(x), static_cast<int>(z)});
    }
    return true;
}

std::optional<Fit> FindFit(const FitGrid& grid, const std::vector<eng::Vec3>& steps, int* unusableAnchors) {
    for (int c = 0; c < grid.width; ++c) {
        for (int r = 0; r < grid.height; ++r) {
            if (!grid.Usable(c, r)) {
                // Added to, not reset, so the caller must start the count at zero.
                if (unusableAnchors) ++*unusableAnchors;
                continue;
            }
            if (FitsAt(grid, c, r, steps)) return Fit{c, r};
        }
    }
    return std::nullopt;
}

int HeightOf(const std::array<std::array<bool, kBoardHeight>, kBoardWidth>& occupied) {
    int top = -1;
    for (int c = 0; c < kBoardWidth; ++c)
        for (int r = 0; r < kBoardHeight; ++r)
            if (occupied[c][r]) top = std::max(top, r);
    return top < 0 ? 1 : top + 1;
}

float SlotX(int slot) { return slot <= 0 ? kSlotX[0] : slot == 1 ? kSlotX[1] : kSlotX[2]; }

PickRange FillRange(int slot, int onerLimit, bool tetMode, int height) {
    PickRange p;
    p.x = SlotX(slot);
    if (slot <= 0) {
        p.min = 0;
        p.max = onerLimit >= 19 ? 35 : 22;
    } else if (slot == 1) {
        p.min = onerLimit >= 10 ? 0 : 22;
        p.max = 35;
    } else {
        p.min = onerLimit >= 19 ? 0 : 22;
        p.max = 35;
    }
    if (tetMode) {
        p.min = height < 5 ? 0 : 11;
        p.max = 32;
    }
    return p;
}

PickRange SingleReplacementRange(int slot, int onerLimit) {
    PickRange p;
    p.x = SlotX(slot);
    if (slot <= 0) {
        p.min = 0;
        p.max = onerLimit <= 20 ? 26 : 31;
    } else if (slot == 1) {
        p.min = onerLimit >= 10 ? 0 : 1;
        p.max = 33;
    } else {
        p.min = onerLimit >= 21 ? 0 : 26;
        p.max = 34;
    }
    return p;
}

PickRange MatchReplacementRange(int slot, int height) {
    return PickRange{height < 5 ? 0 : 4, 25, SlotX(slot)};
}

int SmallRunLimit(int onerLimit) { return onerLimit >= 34 ? 4 : 3; }

int PickNotShown(int lo, int hi, const Draw& draw, const Shown& shown) {
    int p = draw(lo, hi);
    // Every range is far wider than the three shapes on display, so this ends within a few
    // draws; the cap only keeps a broken scene from hanging the game.
    for (int tries = 0; shown(p); ++tries) {
        if (tries == 1000) {
            // Random draws kept failing, so look in order; if every index in the range is on
            // display, the last draw is returned although it is shown.
            for (int q = lo; q < hi; ++q)
                if (!shown(q)) return q;
            return p;
        }
        p = draw(lo, hi);
    }
    return p;
}

int PickSingleReplacement(int slot, int onerLimit, SupplyRuns& runs, const Draw& draw, const Shown& shown,
                          const Warn& warn) {
    const PickRange range = SingleReplacementRange(slot, onerLimit);
    int p = draw(range.min, range.max);
    // Not too many small shapes in a row once the game has sped up.
    if (onerLimit >= kRunLimitFrom) {
        if (p > kLastSmall) runs.miniminor = 0;
        if (p <= kLastSmall) {
            // At limit 3 the counter passes at 0, 1, 2 and 3, so four small picks go through and
            // the fifth is redrawn from the large shapes.
            if (runs.miniminor <= SmallRunLimit(onerLimit)) {
                ++runs.miniminor;
            } else {
                warn("mini here: " + std::to_string(runs.miniminor));
                runs.miniminor = 0;
                p = draw(kLastSmall + 1, range.max);
            }
        }
    }
    // With onerLimit 16 the counter must reach 17, so the 18th replacement is forced. The single
    // cube is tested after the four-cube shape, so it wins when both are due.
    if (runs.fourer > onerLimit) p = kForcedFour;
    runs.fourer = p == kForcedFour ? 0 : runs.fourer + 1;
    if (runs.oner > onerLimit) {
        p = kForcedSingle;
        warn("oner here");
    }
    runs.oner = p == kForcedSingle ? 0 : runs.oner + 1;
    // A forced pick already on display gives way to a fresh one, like any other.
    if (shown(p)) p = PickNotShown(range.min, range.max, draw, shown);
    return p;
}

}  // namespace ShapeRules
