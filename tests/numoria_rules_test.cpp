// The number puzzle's pure rules: the running sum, the target draw and its acceptance, the
// score and the multiplier's climb, the settle of a column, the rise's relief and pressure,
// the level bars, the layout, the rating counter and the texts of both languages.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/numoria/NumoriaRules.h"

namespace R = NumoriaRules;

namespace {

// Dice that return the given values in turn (the last one again when they run out).
struct ScriptedDice {
    std::vector<float> values;
    std::size_t next = 0;
    R::Dice dice() {
        return R::Dice{[this] { return values[std::min(next++, values.size() - 1)]; },
                       [](int lo, int) { return lo; }};
    }
};

}  // namespace

TEST(NumoriaRules, RunningSumShowsSignAndTint) {
    struct Case {
        int sum, goal;
        const char* text;
        eng::Color tint;
    };
    const Case cases[] = {{3, 7, "3 <", R::kSumUnder}, {7, 7, "7 =", R::kSumEqual}, {7, 6, "7 >", R::kSumOver},
                          {0, 0, "0 =", R::kSumEqual}};
    for (const Case& c : cases) {
        const R::SumShown s = R::SumDisplay(c.sum, c.goal);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.tint, c.tint) << c.text;
    }
    EXPECT_EQ(R::kSumOver, eng::Color::Rgb255(255, 93, 88));
    EXPECT_EQ(R::GoalWhileSelecting(9), "      9");
    EXPECT_EQ(R::GoalWhileSelecting(10), "       10");
}

TEST(NumoriaRules, CubesToSumFollowsLowGoalScoreAndBoardSize) {
    struct Case {
        bool lowGoal;
        float v;
        bool level;
        int score, n;
        int want;
        bool lowAfter;
    };
    const Case cases[] = {
        {true, 0.99f, false, 0, 9, 3, false},   // a low goal sums three, even on the first target
        {false, 0.5f, false, 0, 9, 2, false},   // the first target of a game sums two
        {false, 0.1f, false, 0, 9, 2, true},    // ... and a low draw still marks the next
        {false, 0.5f, false, 10, 9, 4, false},  // a full board: four
        {false, 0.95f, false, 10, 9, 5, false}, // a high draw: five
        {false, 0.95f, true, 10, 9, 4, false},  // but never five in the level game
        {false, 0.5f, true, 10, 9, 4, true},    // the level game marks low goals more often
        {false, 0.7f, true, 10, 9, 4, false},
        {false, 0.5f, false, 10, 6, 6, false},  // 4 to 8 cubes: all of them
        {false, 0.2f, false, 10, 8, 8, true},
    };
    for (const Case& c : cases) {
        bool low = c.lowGoal;
        EXPECT_EQ(R::CubesToSum(low, c.v, c.level, c.score, c.n), c.want) << c.v << " n=" << c.n;
        EXPECT_EQ(low, c.lowAfter) << c.v << " n=" << c.n;
    }
}

TEST(NumoriaRules, JudgeAcceptsFiveToElevenThatDifferUntilFiftyFailures) {
    struct Case {
        int goal, oldGoal, tryin;
        R::Verdict want;
    };
    const Case cases[] = {
        {7, 6, 0, R::Verdict::Accept},   {7, 7, 0, R::Verdict::Retry},     {7, 7, 50, R::Verdict::Accept},
        {5, 0, 0, R::Verdict::Accept},   {11, 3, 0, R::Verdict::Accept},   {4, 0, 49, R::Verdict::Retry},
        {4, 0, 50, R::Verdict::Accept},  {12, 0, 0, R::Verdict::RetryLow}, {12, 0, 50, R::Verdict::Accept},
        {0, 0, 10, R::Verdict::Retry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::JudgeGoal(c.goal, c.oldGoal, c.tryin), c.want) << c.goal << " after " << c.oldGoal;
}

TEST(NumoriaRules, DrawSumsTwoCubesFirstAndThreeAfterATooHighSum) {
    // Ones make every sum the number of cubes added; score 0 asks for two cubes, which is
    // below 5, so the attempts go on until the limit accepts one.
    R::GoalState s;
    std::vector<R::Attempt> log;
    ScriptedDice d{{0.5f}};
    ASSERT_TRUE(R::DrawGoal(s, std::vector<int>(9, 1), false, false, 0, d.dice(), &log));
    EXPECT_EQ(log.size(), 51u);
    for (const R::Attempt& a : log) EXPECT_EQ(a.cubes, 2);
    EXPECT_EQ(s.numberGoal, 2);
    EXPECT_EQ(s.tryin, 50);

    // Fives, later in the game: four cubes make 20, too high, so the next attempt sums three
    // (15, too high again), and so on; the limit stops it.
    R::GoalState h;
    h.tryin = 47;
    log.clear();
    ASSERT_TRUE(R::DrawGoal(h, std::vector<int>(9, 5), false, false, 30, d.dice(), &log));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].cubes, 4);
    EXPECT_EQ(log[1].cubes, 3);
    EXPECT_EQ(log[0].sum, 20);
    EXPECT_EQ(log[3].cubes, 3);
    EXPECT_FALSE(h.lowGoal);  // the accepted attempt used up the mark
}

TEST(NumoriaRules, DrawNeedsFourCubesAndTakesNoneWhenPowered) {
    R::GoalState s;
    s.numberGoal = 8;
    ScriptedDice d{{0.5f}};
    EXPECT_FALSE(R::DrawGoal(s, {3, 4, 5}, false, false, 10, d.dice()));
    EXPECT_EQ(s.oldGoal, 8);
    EXPECT_EQ(s.numberGoal, 0);

    R::GoalState p;
    EXPECT_TRUE(R::DrawGoal(p, {3, 4, 5, 5, 5}, true, false, 10, d.dice()));
    EXPECT_EQ(p.numberGoal, 0);
    EXPECT_EQ(p.tryin, 50);
}

TEST(NumoriaRules, AcceptedTargetsStayInRangeAndChangeOverRandomBoards) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        eng::Random rnd(seed);
        std::vector<int> numbers;
        const int n = rnd.Range(4, 41);
        for (int i = 0; i < n; ++i) numbers.push_back(rnd.Range(1, 6));
        R::GoalState s;
        s.numberGoal = rnd.Range(0, 12);
        const int shown = s.numberGoal;
        ASSERT_TRUE(R::DrawGoal(s, numbers, false, seed % 3 == 0, static_cast<int>(seed % 2) * 40, R::DiceOf(rnd)));
        if (s.tryin >= R::kTryLimit) continue;
        EXPECT_GE(s.numberGoal, 5) << seed;
        EXPECT_LE(s.numberGoal, 11) << seed;
        if (s.tryin == 0) {
            EXPECT_NE(s.numberGoal, shown) << seed;
        }
    }
}

TEST(NumoriaRules, ScoreAndMultiplierClimb) {
    EXPECT_EQ(R::CutScore(2, 7, 0), 9);
    EXPECT_EQ(R::CutScore(3, 11, 2), 42);
    EXPECT_EQ(R::ScoreLine(42, 0), "42");
    EXPECT_EQ(R::ScoreLine(42, 2), "42 +2");

    // Classic: 15 becomes 16 at the first cube past 150, then stays.
    float m = 15;
    int threshold = 150;
    for (int score = 140; score <= 400; ++score) R::MultiplierStep(score, threshold, m, 0);
    EXPECT_EQ(m, 16);
    EXPECT_EQ(threshold, 211);

    // Endless: from 10 by one each time the score passes 200, then the threshold + 60.
    struct Step {
        int score;
        float want;
    };
    m = 10;
    threshold = 200;
    const Step steps[] = {{200, 10}, {201, 11}, {261, 11}, {262, 12}, {900, 13}, {5000, 14}, {9000, 15},
                          {9900, 16}, {20000, 16}};
    for (const Step& s : steps) {
        R::MultiplierStep(s.score, threshold, m, 17);
        EXPECT_EQ(m, s.want) << s.score;
    }
    // High pressure holds it.
    m = 10;
    threshold = 200;
    R::MultiplierStep(500, threshold, m, 18);
    EXPECT_EQ(m, 10);
}

TEST(NumoriaRules, NumberBounds) {
    EXPECT_EQ(R::MaxNum(17, false), 5);
    EXPECT_EQ(R::MaxNum(18, false), 4);
    EXPECT_EQ(R::MaxNum(30, true), 5);
    EXPECT_EQ(R::RespawnBound(201, 0), 5);
    EXPECT_EQ(R::RespawnBound(200, 10), 4);
    EXPECT_EQ(R::RespawnBound(0, 11), 5);
}

namespace {
R::Column ColumnOf(const std::string& bottomFirst) {
    R::Column c{};
    for (int r = 0; r < R::kRows; ++r) c[static_cast<std::size_t>(r)] = {r, bottomFirst[static_cast<std::size_t>(r)] == 'o'};
    return c;
}
std::vector<int> Ids(const R::Column& c) {
    std::vector<int> v;
    for (const R::Slot& s : c) v.push_back(s.id);
    return v;
}
}  // namespace

TEST(NumoriaRules, SettleDropsCubesIntoGapsAndKeepsTheirOrder) {
    struct Case {
        const char* column;  // bottom first: 'o' on, '.' off
        std::vector<int> want;
    };
    const Case cases[] = {
        {"ooooooooo", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"o.ooo....", {0, 2, 3, 4, 5, 6, 7, 8, 1}},  // a gap under three cubes: they fall by one
        {".o.o.....", {1, 3, 4, 5, 6, 7, 8, 0, 2}},
        {"..o.o....", {2, 4, 5, 6, 7, 8, 0, 1, 3}},
        {"........o", {8, 0, 1, 2, 3, 4, 5, 6, 7}},
        {".........", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const R::Column after = R::SettleColumn(ColumnOf(c.column));
        EXPECT_EQ(Ids(after), c.want) << c.column;
        // No gap under an on cube, and every cube still has one slot.
        bool gap = false;
        for (const R::Slot& s : after) {
            EXPECT_FALSE(gap && s.on) << c.column;
            gap = gap || !s.on;
        }
    }
}

TEST(NumoriaRules, RiseReliefAndPressure) {
    struct P {
        float scaled;
        int count, add;
    };
    const P table[] = {{0, 1, 0}, {1.99f, 1, 0}, {2, 2, 3}, {5.9f, 3, 6}, {6, 4, 9}, {8, 5, 12}, {15.9f, 5, 12}};
    for (const P& p : table) {
        EXPECT_EQ(R::PressureOf(p.scaled).count, p.count) << p.scaled;
        EXPECT_EQ(R::PressureOf(p.scaled).oneLimitAdd, p.add) << p.scaled;
    }

    ScriptedDice d{{0.5f}};
    R::RiseState s{20, 0, 15};
    R::ReliefStep(s, 1, d.dice());
    EXPECT_EQ(s.relief, 1);
    EXPECT_EQ(s.randmMultplier, 8);
    R::ReliefStep(s, 1, d.dice());
    EXPECT_EQ(s.oneLimit, 0);
    EXPECT_EQ(s.randmMultplier, 15);
    R::ReliefStep(s, 1, d.dice());  // below 18 nothing happens
    EXPECT_EQ(s.randmMultplier, 15);
    R::RiseState tall{18, 0, 12};
    R::ReliefStep(tall, 9, d.dice());
    EXPECT_EQ(tall.relief, 5);  // the lowest of [5, 9)

    int one = 7;
    EXPECT_EQ(R::FallCount(0.5f, one), 1);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(R::FallCount(3.5f, one), 4);
    EXPECT_EQ(one, 3);
}

TEST(NumoriaRules, LevelBarsAndMultipliers) {
    eng::Random rnd(3);
    const R::Dice d = R::DiceOf(rnd);
    EXPECT_EQ(R::LevelBarMax(1, d), 8);
    EXPECT_EQ(R::LevelBarMax(4, d), 32);
    EXPECT_EQ(R::LevelBarMax(5, d), 50);
    EXPECT_EQ(R::LevelBarMax(10, d), 100);
    for (int i = 0; i < 50; ++i) {
        const int m = R::LevelBarMax(11, d);
        EXPECT_GE(m, 115);
        EXPECT_LE(m, 139);
    }
    EXPECT_EQ(R::LevelMultiplier(4), 10);
    EXPECT_EQ(R::LevelMultiplier(5), 12);
    EXPECT_EQ(R::LevelMultiplier(11), 16);
}

TEST(NumoriaRules, LayoutFollowsTheAspect) {
    struct Case {
        float aspect, size, camZ, tutorialY;
    };
    const Case cases[] = {{0.5625f, 6.9f, 4, 141}, {0.46f, 6.9f, 4, 141}, {0.8f, 6.3f, 5, 31}, {0.77f, 6.3f, 5, 31}};
    for (const Case& c : cases) {
        const R::Layout l = R::LayoutFor(c.aspect);
        EXPECT_FLOAT_EQ(l.orthographicSize, c.size) << c.aspect;
        EXPECT_FLOAT_EQ(l.cameraPosition.z, c.camZ) << c.aspect;
        EXPECT_FLOAT_EQ(l.tutorialTextPosition.y, c.tutorialY) << c.aspect;
    }
}

TEST(NumoriaRules, RatingPromptEveryFourthCallUntilRated) {
    int counter = 0;
    std::vector<bool> shown;
    for (int call = 0; call < 8; ++call) {
        const R::RateVerdict v = R::RateStep(counter);
        shown.push_back(v.show);
        counter = v.store;
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, false, false, false, true}));
    EXPECT_FALSE(R::RateStep(R::kRated).show);
    EXPECT_EQ(R::RateStep(R::kRated).store, 100);
}

TEST(NumoriaRules, TextsInBothLanguages) {
    EXPECT_STREQ(R::LostCaption(R::kEnglish), "GAME\nOVER");
    EXPECT_STREQ(R::LostCaption(R::kTurkish), "OYUN\nBİTTİ");
    EXPECT_STREQ(R::LevelDoneCaption(R::kTurkish), "BÖLÜM\nTAMAMLANDI");
    EXPECT_STREQ(R::ScoreCaption(R::kTurkish), "skor");
    EXPECT_EQ(R::LevelCaption(3, R::kTurkish), "Bölüm 3");
    EXPECT_EQ(R::BestMessage(120, R::kEnglish), "New Best! 120");
    EXPECT_EQ(R::BestMessage(120, R::kTurkish), "Yeni Rekor! 120");
    EXPECT_STREQ(R::TutorialCaption(1, R::kTurkish), "Topladığın sayıları hedef sayıya eşitle");
}
