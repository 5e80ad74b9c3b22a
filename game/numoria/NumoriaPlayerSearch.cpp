// The number puzzle's player looks for its sums here: a row of side-by-side cubes for one slide,
// else any set of cubes. Plain functions over plain cells, so tests drive them directly.
#include <cstdlib>

#include "game/numoria/NumoriaPlayer.h"

namespace numoria {
namespace {

// Depth-first search from one start cube at a time. stepsLeft is shared by all starts, and used
// marks just the cubes now in path, so none is taken twice.
struct PathSearch {
    const std::vector<Cell>& cells;
    int target;
    int stepsLeft;
    std::vector<int> path;
    std::vector<bool> used;

    bool Beside(int a, int b) const {
        return std::abs(cells[a].column - cells[b].column) + std::abs(cells[a].row - cells[b].row) == 1;
    }

    bool Extend(int sum) {
        // Tested before the budget, so a path completed by the very last step still counts.
        if (sum == target) return true;
        if (--stepsLeft < 0) return false;
        const int last = path.back();
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            if (used[i] || !Beside(last, i) || sum + cells[i].number > target) continue;
            used[i] = true;
            path.push_back(i);
            // A found path stays in place as the answer; only a failed branch is undone.
            if (Extend(sum + cells[i].number)) return true;
            path.pop_back();
            used[i] = false;
        }
        return false;
    }
};

}  // namespace

std::vector<int> FindSumPath(const std::vector<Cell>& cells, int target, int maxSteps) {
    if (target <= 0) return {};
    PathSearch s{cells, target, maxSteps, {}, std::vector<bool>(cells.size(), false)};
    for (int start = 0; start < static_cast<int>(cells.size()) && s.stepsLeft > 0; ++start) {
        if (cells[start].number > target || cells[start].number <= 0) continue;
        s.used[start] = true;
        s.path = {start};
        if (s.Extend(cells[start].number)) return s.path;
        s.used[start] = false;
    }
    return {};
}

// Takes a cell only if the cells after it can make up the rest, so the walk forward never has to
// go back. With numbers 3, 2, 4 and target 6, taking 3 would leave 3, which 2 and 4 cannot make; 2
// leaves 4, which the last cell gives, so the result is 1, 2.
std::vector<int> FindSumSet(const std::vector<Cell>& cells, int target) {
    if (target <= 0) return {};
    const std::size_t n = cells.size();
    const std::size_t width = static_cast<std::size_t>(target) + 1;
    // reach[i * width + s]: some set of cells i.. adds up to s.
    std::vector<bool> reach((n + 1) * width, false);
    // With no cells left, only the sum 0 can be made.
    reach[n * width] = true;
    for (std::size_t i = n; i-- > 0;) {
        const int v = cells[i].number;
        for (std::size_t s = 0; s < width; ++s) {
            bool ok = reach[(i + 1) * width + s];
            if (!ok && v > 0 && static_cast<int>(s) >= v) ok = reach[(i + 1) * width + s - static_cast<std::size_t>(v)];
            reach[i * width + s] = ok;
        }
    }
    if (!reach[static_cast<std::size_t>(target)]) return {};
    std::vector<int> set;
    int left = target;
    for (std::size_t i = 0; i < n && left > 0; ++i) {
        const int v = cells[i].number;
        if (v > 0 && v <= left && reach[(i + 1) * width + static_cast<std::size_t>(left - v)]) {
            set.push_back(static_cast<int>(i));
            left -= v;
        }
    }
    return set;
}

}  // namespace numoria
