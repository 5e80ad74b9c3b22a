// The pure rules of shape recognition and supply, over plain data: step lists (a shape up to
// translation), comparing a trace with the offer, the fit search over a grid of usable
// cells, and the index ranges the supply picks from. ShapeChecker and the board's fit check
// call them; tests drive them directly.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ShapeRules {

// Two steps are equal when the squared length of their difference is below this.
inline constexpr float kStepTolerance = 9.9999994e-11f;
inline constexpr int kBoardWidth = 6;
inline constexpr int kBoardHeight = 9;

// Sorted by x, equal x by z (stable, so equal points keep their order).
std::vector<eng::Vec3> SortedPoints(std::vector<eng::Vec3> points);
// point[k] - point[k + 1] of the sorted points; empty for fewer than two points.
std::vector<eng::Vec3> StepList(std::vector<eng::Vec3> points);
// The same two in place, reusing the lists' room: the recogniser and the offer run them on
// every trace and every showing.
void SortPoints(std::vector<eng::Vec3>& points);
void StepsOfSorted(const std::vector<eng::Vec3>& sorted, std::vector<eng::Vec3>& steps);
bool SameStep(const eng::Vec3& a, const eng::Vec3& b);
// A trace matches a template's steps when it has at least one step, as many as the template,
// and each equals the template's step at the same place.
bool StepsMatch(const std::vector<eng::Vec3>& trace, const std::vector<eng::Vec3>& shape);

struct OfferSlot {
    const std::vector<eng::Vec3>* steps = nullptr;
    bool onDisplay = false;
};
// The first slot whose shape is on display and matches the trace; -1 when none does.
int FirstMatch(const std::vector<eng::Vec3>& trace, std::span<const OfferSlot> offer);

// Nearest integer, halves to the even one (independent of the floating-point environment).
float RoundHalfEven(float v);

// The board as the fit search sees it: which cells can hold a cube of the shape, and which
// cells hold any cube at all (for the height scan). Indexed [column][row].
struct FitGrid {
    int width = kBoardWidth;
    int height = kBoardHeight;
    std::array<std::array<bool, kBoardHeight>, kBoardWidth> usable{};

    bool Usable(int c, int r) const {
        return c >= 0 && c < width && r >= 0 && r < height && usable[c][r];
    }
};

struct Fit {
    int column = 0;
    int row = 0;
};
// Whether the shape fits with its first cube on the anchor: each step from there lands on a
// usable cell. When it fits and cells is given, cells gets the anchor and every cell walked,
// in step order. FindFit asks this of each anchor in turn; a player choosing among every
// place asks it of all of them.
bool FitsAt(const FitGrid& grid, int column, int row, const std::vector<eng::Vec3>& steps,
            std::vector<Fit>* cells = nullptr);
// The first anchor, column by column from the left and each column bottom-up, from which
// every step of the shape lands on a usable cell. unusableAnchors counts the anchors that
// were not usable themselves before the search ended.
std::optional<Fit> FindFit(const FitGrid& grid, const std::vector<eng::Vec3>& steps,
                           int* unusableAnchors = nullptr);

// 1 + the highest row that holds a cube; 1 for an empty board.
int HeightOf(const std::array<std::array<bool, kBoardHeight>, kBoardWidth>& occupied);

// Where each slot of the offer is shown.
inline constexpr float kSlotX[3] = {-0.1f, 2.1f, 4.2f};
inline constexpr float kRescueX = 4.1f;
float SlotX(int slot);

struct PickRange {
    int min = 0;
    int max = 0;  // exclusive
    float x = 0;
};
// A fresh offer (FillMinos), slot 0, 1 or 2.
PickRange FillRange(int slot, int onerLimit, bool tetMode, int height);
// A single-cube shape used in the rising mode: the replacement's range.
PickRange SingleReplacementRange(int slot, int onerLimit);
// A longer shape matched in the rising mode: the replacement's range.
PickRange MatchReplacementRange(int slot, int height);
// How many small picks in a row the single-cube replacement allows, less one.
int SmallRunLimit(int onerLimit);
// The run limit applies only from this onerLimit on.
inline constexpr int kRunLimitFrom = 16;
// Indices up to this one are small shapes.
inline constexpr int kLastSmall = 21;
// Given by force after too many single-cube replacements without them.
inline constexpr int kForcedSingle = 0;
inline constexpr int kForcedFour = 20;

// How the supply draws: a uniform integer in [lo, hi), and whether a template is on display.
using Draw = std::function<int(int lo, int hi)>;
using Shown = std::function<bool(int index)>;
using Warn = std::function<void(const std::string& line)>;

// A uniform pick in [lo, hi) drawn again while it lands on a template on display.
int PickNotShown(int lo, int hi, const Draw& draw, const Shown& shown);

// The rising mode's counters of single-cube replacements.
struct SupplyRuns {
    int oner = 0;       // since template 0 was last given
    int fourer = 0;     // since template 20 was last given
    int miniminor = 0;  // small picks in a row (while the run limit applies)
};
// The template that replaces a used single-cube shape in the given slot: the slot's range,
// the run limit of small picks, the forced 20 and 0, and no template twice on display.
int PickSingleReplacement(int slot, int onerLimit, SupplyRuns& runs, const Draw& draw, const Shown& shown,
                          const Warn& warn);

}  // namespace ShapeRules
