// The pure scoring rules of the block-shape puzzle over plain numbers: the points of a cut
// and of a collapse, the score line and the cut's caption, the supply limit's growth with the
// score, the score milestones and the combo (its count, its caption, its box, its record).
// BoardManager calls them; tests drive them directly.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace StackriseRules {

// ---- the cut ----
// Each cut cube is worth one more than the stages completed.
int CubePoints(int stage);
// The floating caption of a cut: its cubes' points and the combo multiplier added at its end.
std::string CutCaption(int cubes, int stage, int upCleared);

// ---- the collapse ----
// An emptied row or column; a multiplier of 0 or 1 scores the same.
int CollapsePoints(int stage, int upCleared);

// The in-game score: the score, and "+" the multiplier while a combo runs.
std::string ScoreLine(int score, int upCleared);

// ---- the shape supply ----
// Past each step score the supply limit grows by the stage; the step widens as the limit does.
int SupplyStep(int onerLimit);
struct Supply {
    int scoreFiveh = 0;
    int onerLimit = 0;
};
Supply GrowSupply(int score, Supply s, int stage);

// ---- the score milestones ----
// The index of the next milestone once score is reached; it stops moving past the sixth.
// An index outside the list, or a score short of its milestone, leaves it as it is.
struct Milestone {
    int nextScore = 0;
    bool reached = false;
};
Milestone MilestoneAfter(int score, const std::vector<int>& achScores, int nextScore);

// ---- the combo ----
// A turn's clears add to the multiplier and give the combo three more turns; a turn without
// a clear spends one of them, and the last one ends the combo (the multiplier drops to 0).
struct Combo {
    int upCleared = 0;
    int comboCounter = 0;
};
inline constexpr int kComboTurns = 3;
struct ComboTurn {
    Combo combo;
    bool ended = false;  // the multiplier dropped: the combo's sound and box go back to rest
};
ComboTurn ComboAfterTurn(Combo c, int cleared);

std::string ComboCaption(int upCleared);
// The caption's box grows with the multiplier while the clear sound still climbs.
eng::Vec2 ComboBox(int upCleared);
inline constexpr eng::Vec2 kComboBoxAtRest{208.0f, 99.0f};
inline constexpr float kComboPitchTop = 2.2f;
inline constexpr float kComboPitchStep = 0.1f;
inline constexpr float kComboPitchAtRest = 0.7f;
// A combo over two that beats the best is the new best.
bool ComboRecord(int upCleared, int upAch);

}  // namespace StackriseRules
