/*
 * Turns plain numbers into points, captions, supply limits, milestones and combo steps. No
 * function keeps state: the caller stores each returned Supply, index or Combo and passes it back
 * with the next call.
 */
#include "game/stackrise/StackriseRules.h"

namespace StackriseRules {

int CubePoints(int stage) { return stage + 1; }

std::string CutCaption(int cubes, int stage, int upCleared) {
    return "+" + std::to_string(cubes * CubePoints(stage) + upCleared);
}

int CollapsePoints(int stage, int upCleared) { return upCleared == 0 ? 25 + 5 * stage : 25 * upCleared + 5 * stage; }

std::string ScoreLine(int score, int upCleared) {
    std::string line = std::to_string(score);
    if (upCleared > 0) line += "+" + std::to_string(upCleared);
    return line;
}

int SupplyStep(int onerLimit) { return onerLimit <= 11 ? 600 : (onerLimit <= 21 ? 1000 : 2000); }

Supply GrowSupply(int score, Supply s, int stage) {
    // At most one step a call: score 700 with scoreFiveh 600, onerLimit 11 and stage 2 gives 1200
    // and 13, the step being taken from the old limit.
    if (score <= s.scoreFiveh) return s;
    s.scoreFiveh += SupplyStep(s.onerLimit);
    s.onerLimit += stage;
    return s;
}

Milestone MilestoneAfter(int score, const std::vector<int>& achScores, int nextScore) {
    if (nextScore < 0 || nextScore >= static_cast<int>(achScores.size())) return {nextScore, false};
    if (score < achScores[static_cast<std::size_t>(nextScore)]) return {nextScore, false};
    return {nextScore <= 4 ? nextScore + 1 : nextScore, true};
}

ComboTurn ComboAfterTurn(Combo c, int cleared) {
    if (cleared > 0) return {{c.upCleared + cleared, kComboTurns}, false};
    // From 3, a turn without a clear leaves 2, the next leaves 1, and the third drops the
    // multiplier; the counter itself then stays at 1.
    if (c.comboCounter >= 2) return {{c.upCleared, c.comboCounter - 1}, false};
    return {{0, c.comboCounter}, true};
}

std::string ComboCaption(int upCleared) { return "Combo x" + std::to_string(upCleared); }

eng::Vec2 ComboBox(int upCleared) {
    return eng::Vec2(kComboBoxAtRest.x + 15.0f * upCleared, kComboBoxAtRest.y + upCleared);
}

bool ComboRecord(int upCleared, int upAch) { return upCleared > 2 && upCleared > upAch; }

}  // namespace StackriseRules
