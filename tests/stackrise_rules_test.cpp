// The block puzzle's pure scoring rules: points of a cut and a collapse, the score line and
// the cut's caption, the supply limit's growth, the milestone index and the combo.
#include <gtest/gtest.h>

#include "game/stackrise/StackriseRules.h"

namespace R = StackriseRules;

TEST(StackriseRules, CutPointsAndCaptionFollowStageAndMultiplier) {
    struct Case {
        int cubes, stage, upCleared;
        int cubePoints;
        const char* caption;
    };
    const Case cases[] = {
        {4, 0, 0, 1, "+4"},   // the first stage: a point a cube
        {4, 2, 3, 3, "+15"},  // the multiplier is added once per cut, not per cube
        {1, 1, 0, 2, "+2"},
        {3, 4, 1, 5, "+16"},
        {0, 3, 2, 4, "+2"},   // a cut of black cubes only still shows the multiplier
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R::CubePoints(c.stage), c.cubePoints) << c.caption;
        EXPECT_EQ(R::CutCaption(c.cubes, c.stage, c.upCleared), c.caption);
    }
}

TEST(StackriseRules, CollapseScoresTwentyFivePerMultiplierAndFivePerStage) {
    struct Case {
        int stage, upCleared, points;
    };
    const Case cases[] = {
        {0, 0, 25}, {0, 1, 25},  // no combo and a combo of one score alike
        {1, 0, 30}, {1, 2, 55}, {3, 4, 115}, {9, 1, 70},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::CollapsePoints(c.stage, c.upCleared), c.points) << c.stage << " x" << c.upCleared;
}

TEST(StackriseRules, ScoreLineShowsTheMultiplierOnlyWhileACombo) {
    EXPECT_EQ(R::ScoreLine(0, 0), "0");
    EXPECT_EQ(R::ScoreLine(120, 0), "120");
    EXPECT_EQ(R::ScoreLine(120, 3), "120+3");
}

TEST(StackriseRules, SupplyGrowsPastEachStepAndTheStepWidensWithTheLimit) {
    struct Case {
        int score, scoreFiveh, onerLimit, stage;
        int wantFiveh, wantLimit;
    };
    const Case cases[] = {
        {251, 250, 7, 3, 850, 10},    // up to 11: steps of 600
        {251, 250, 11, 0, 850, 11},   // stage 0 moves the step but not the limit
        {251, 250, 12, 2, 1250, 14},  // 12 to 21: steps of 1000
        {251, 250, 21, 1, 1250, 22},
        {251, 250, 22, 1, 2250, 23},  // above 21: steps of 2000
        {250, 250, 7, 3, 250, 7},     // reaching the step is not passing it
        {100, 250, 7, 3, 250, 7},
        {5000, 250, 7, 1, 850, 8},    // one step per cube however far past
    };
    for (const Case& c : cases) {
        const R::Supply s = R::GrowSupply(c.score, {c.scoreFiveh, c.onerLimit}, c.stage);
        EXPECT_EQ(s.scoreFiveh, c.wantFiveh) << c.score << " limit " << c.onerLimit;
        EXPECT_EQ(s.onerLimit, c.wantLimit) << c.score << " limit " << c.onerLimit;
    }
}

TEST(StackriseRules, MilestoneIndexMovesOnceReachedAndStopsAtTheSixth) {
    const std::vector<int> ach = {250, 500, 1000, 2000, 4000, 8000, 16000};
    struct Case {
        int score, nextScore;
        int want;
        bool reached;
    };
    const Case cases[] = {
        {249, 0, 0, false}, {250, 0, 1, true},    // reached at the milestone itself
        {9999, 0, 1, true},                        // one milestone per check
        {4000, 4, 5, true}, {8000, 5, 5, true},    // past the sixth it stays, still reached
        {20000, 7, 7, false}, {20000, -1, -1, false},  // outside the list: nothing
    };
    for (const Case& c : cases) {
        const R::Milestone m = R::MilestoneAfter(c.score, ach, c.nextScore);
        EXPECT_EQ(m.nextScore, c.want) << c.score << " at " << c.nextScore;
        EXPECT_EQ(m.reached, c.reached) << c.score << " at " << c.nextScore;
    }
    EXPECT_FALSE(R::MilestoneAfter(100000, {}, 0).reached);
}

TEST(StackriseRules, ComboLastsThreeQuietTurnsAfterItsLastClear) {
    struct Case {
        int upCleared, comboCounter, cleared;
        int wantUp, wantCounter;
        bool ended;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 3, false},  // a clear starts a combo
        {2, 1, 2, 4, 3, false},  // clears add up and renew it
        {4, 3, 0, 4, 2, false},  // a quiet turn spends one
        {4, 2, 0, 4, 1, false},
        {4, 1, 0, 0, 1, true},   // the last one ends it
        {0, 0, 0, 0, 0, true},   // no combo: each quiet turn puts its sound back to rest
    };
    for (const Case& c : cases) {
        const R::ComboTurn t = R::ComboAfterTurn({c.upCleared, c.comboCounter}, c.cleared);
        EXPECT_EQ(t.combo.upCleared, c.wantUp) << c.upCleared << "/" << c.comboCounter << " +" << c.cleared;
        EXPECT_EQ(t.combo.comboCounter, c.wantCounter) << c.upCleared << "/" << c.comboCounter << " +" << c.cleared;
        EXPECT_EQ(t.ended, c.ended) << c.upCleared << "/" << c.comboCounter << " +" << c.cleared;
    }
    // Three quiet turns from a fresh clear: the combo ends on the third.
    R::ComboTurn t = R::ComboAfterTurn({}, 2);
    for (int turn = 1; turn <= 3; ++turn) {
        t = R::ComboAfterTurn(t.combo, 0);
        EXPECT_EQ(t.ended, turn == 3) << turn;
    }
}

TEST(StackriseRules, ComboCaptionBoxAndRecord) {
    EXPECT_EQ(R::ComboCaption(1), "Combo x1");
    EXPECT_EQ(R::ComboCaption(12), "Combo x12");
    EXPECT_EQ(R::ComboBox(0), R::kComboBoxAtRest);
    EXPECT_EQ(R::ComboBox(3), eng::Vec2(253, 102));
    struct Case {
        int upCleared, upAch;
        bool record;
    };
    const Case cases[] = {{3, 0, true}, {2, 0, false}, {3, 3, false}, {4, 3, true}, {5, 9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(R::ComboRecord(c.upCleared, c.upAch), c.record) << c.upCleared << " vs " << c.upAch;
}
