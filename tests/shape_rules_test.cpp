// The pure rules of shape recognition: step lists, matching, the fit search, the supply's
// ranges and its single-cube replacement.
#include <deque>
#include <set>

#include <gtest/gtest.h>

#include "game/stackrise/ShapeRules.h"

using eng::Vec3;
namespace R = ShapeRules;

namespace {

std::vector<Vec3> Pts(std::initializer_list<std::pair<float, float>> xz) {
    std::vector<Vec3> v;
    for (auto [x, z] : xz) v.emplace_back(x, 0.0f, z);
    return v;
}

// The L of four cubes: (0,0), (0,1), (0,2), (1,0).
const std::vector<Vec3> kL = Pts({{0, 0}, {0, 1}, {0, 2}, {1, 0}});

}  // namespace

TEST(ShapeStepList, SortsByXThenZAndTakesDifferences) {
    EXPECT_EQ(R::StepList(kL), (std::vector<Vec3>{{0, 0, -1}, {0, 0, -1}, {-1, 0, 2}}));
    // Any trace order gives the same list; a shifted copy too.
    EXPECT_EQ(R::StepList(Pts({{1, 0}, {0, 2}, {0, 0}, {0, 1}})), R::StepList(kL));
    EXPECT_EQ(R::StepList(Pts({{4, 5}, {3, 7}, {3, 5}, {3, 6}})), R::StepList(kL));
    // The same L turned by 90 degrees is another shape.
    EXPECT_NE(R::StepList(Pts({{0, 0}, {1, 0}, {2, 0}, {2, 1}})), R::StepList(kL));
    EXPECT_TRUE(R::StepList(Pts({{3, 3}})).empty());
    EXPECT_TRUE(R::StepList({}).empty());
}

TEST(ShapeStepList, MatchingNeedsSameCountAStepAndTolerance) {
    const auto l = R::StepList(kL);
    EXPECT_TRUE(R::StepsMatch(l, l));
    auto drift = l;
    drift[2] += Vec3(0.000001f, 0, -0.000002f);  // well inside the tolerance
    EXPECT_TRUE(R::StepsMatch(drift, l));
    drift[2] += Vec3(0.0001f, 0, 0);
    EXPECT_FALSE(R::StepsMatch(drift, l));
    EXPECT_FALSE(R::StepsMatch({l[0], l[1]}, l));  // a prefix is not the shape
    EXPECT_FALSE(R::StepsMatch({}, {}));             // an empty trace matches nothing
}

TEST(ShapeStepList, FirstMatchingSlotOnDisplayWins) {
    const auto l = R::StepList(kL);
    const auto bar = R::StepList(Pts({{0, 0}, {1, 0}}));
    struct Case {
        std::vector<R::OfferSlot> offer;
        int want;
    };
    const Case cases[] = {
        {{{&bar, true}, {&l, true}, {&l, true}}, 1},   // equal lists in two slots: the lower one
        {{{&l, false}, {&bar, true}, {&l, true}}, 2},  // a hidden shape is not on offer
        {{{&bar, true}, {&bar, true}}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(R::FirstMatch(l, c.offer), c.want);
}

TEST(ShapeFitSearch, RoundsHalvesToEven) {
    const std::pair<float, float> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2},
                                             {0.49f, 0}, {2.51f, 3}, {-2.6f, -3}, {3.0f, 3}};
    for (auto [in, want] : cases) EXPECT_EQ(R::RoundHalfEven(in), want) << in;
}

TEST(ShapeFitSearch, AnchorsRunColumnByColumnBottomUp) {
    R::FitGrid g;
    for (auto& col : g.usable) col.fill(true);
    const auto l = R::StepList(kL);  // needs its anchor plus two above it and one to the right
    auto fit = R::FindFit(g, l);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->column, 0);
    EXPECT_EQ(fit->row, 0);

    // Column 5 cannot hold the foot; with columns 0 to 3 blocked the L stands at [4, 0].
    for (int c = 0; c < 4; ++c) g.usable[c].fill(false);
    int unusable = 0;
    fit = R::FindFit(g, l, &unusable);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->column, 4);
    EXPECT_EQ(fit->row, 0);
    EXPECT_EQ(unusable, 4 * 9);
}

TEST(ShapeFitSearch, OnlyTheTopRowsLeft) {
    R::FitGrid g;
    g.height = 9;
    const auto l = R::StepList(kL);
    // A free corner at the top right: [4, 6], [4, 7], [4, 8], [5, 6].
    for (auto [c, r] : {std::pair{4, 6}, {4, 7}, {4, 8}, {5, 6}}) g.usable[c][r] = true;
    auto fit = R::FindFit(g, l);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->column, 4);
    EXPECT_EQ(fit->row, 6);
    // The same corner beyond the rows in use does not count.
    g.height = 8;
    EXPECT_FALSE(R::FindFit(g, l));
}

TEST(ShapeFitSearch, NothingUsableMeansNoFitAndHeightScan) {
    R::FitGrid g;  // every cell unusable, as on a board of black cubes
    EXPECT_FALSE(R::FindFit(g, R::StepList(Pts({{0, 0}, {1, 0}}))));

    std::array<std::array<bool, R::kBoardHeight>, R::kBoardWidth> occ{};
    EXPECT_EQ(R::HeightOf(occ), 1);
    occ[3][4] = true;
    EXPECT_EQ(R::HeightOf(occ), 5);
    occ[0][8] = true;
    EXPECT_EQ(R::HeightOf(occ), 9);
}

TEST(ShapeSupply, RangesBySlotModeAndLimit) {
    struct Case {
        const char* what;
        R::PickRange got;
        int min, max;
        float x;
    };
    const Case cases[] = {
        {"fill 0", R::FillRange(0, 7, false, 9), 0, 22, -0.1f},
        {"fill 0 fast", R::FillRange(0, 19, false, 9), 0, 35, -0.1f},
        {"fill 1", R::FillRange(1, 9, false, 9), 22, 35, 2.1f},
        {"fill 1 fast", R::FillRange(1, 10, false, 9), 0, 35, 2.1f},
        {"fill 2", R::FillRange(2, 18, false, 9), 22, 35, 4.2f},
        {"fill rising low", R::FillRange(2, 40, true, 4), 0, 32, 4.2f},
        {"fill rising high", R::FillRange(0, 4, true, 5), 11, 32, -0.1f},
        {"single 0", R::SingleReplacementRange(0, 20), 0, 26, -0.1f},
        {"single 0 fast", R::SingleReplacementRange(0, 21), 0, 31, -0.1f},
        {"single 1", R::SingleReplacementRange(1, 9), 1, 33, 2.1f},
        {"single 1 fast", R::SingleReplacementRange(1, 10), 0, 33, 2.1f},
        {"single 2", R::SingleReplacementRange(2, 20), 26, 34, 4.2f},
        {"single 2 fast", R::SingleReplacementRange(5, 21), 0, 34, 4.2f},
        {"match low", R::MatchReplacementRange(1, 4), 0, 25, 2.1f},
        {"match high", R::MatchReplacementRange(2, 5), 4, 25, 4.2f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.min, c.min) << c.what;
        EXPECT_EQ(c.got.max, c.max) << c.what;
        EXPECT_FLOAT_EQ(c.got.x, c.x) << c.what;
    }
}

namespace {

// A draw that replays a script and records the ranges it was asked for.
struct ScriptedDraw {
    std::deque<int> script;
    std::vector<std::pair<int, int>> asked;
    R::Draw fn() {
        return [this](int lo, int hi) {
            asked.emplace_back(lo, hi);
            int v = script.empty() ? lo : script.front();
            if (!script.empty()) script.pop_front();
            return v;
        };
    }
};

}  // namespace

TEST(ShapeSupply, SingleCubeReplacementForcesZeroAfterTheLimit) {
    // onerLimit 7: eight replacements without template 0, the ninth gives it.
    R::SupplyRuns runs;
    std::vector<std::string> warnings;
    const R::Warn warn = [&](const std::string& l) { warnings.push_back(l); };
    const R::Shown none = [](int) { return false; };
    ScriptedDraw d;
    for (int i = 0; i < 8; ++i) {
        d.script = {5};
        EXPECT_EQ(R::PickSingleReplacement(1, 7, runs, d.fn(), none, warn), 5);
    }
    EXPECT_EQ(runs.oner, 8);
    d.script = {5};
    EXPECT_EQ(R::PickSingleReplacement(1, 7, runs, d.fn(), none, warn), 0);
    EXPECT_EQ(runs.oner, 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"oner here"});

    // Already on display, the forced 0 gives way to a fresh pick from the slot's range.
    runs.oner = 8;
    d.script = {5, 9};
    d.asked.clear();
    EXPECT_EQ(R::PickSingleReplacement(1, 7, runs, d.fn(), [](int p) { return p == 0; }, warn), 9);
    EXPECT_EQ(d.asked.back(), (std::pair{1, 33}));
}

TEST(ShapeSupply, SingleCubeReplacementForcesTheFourCubeShape) {
    R::SupplyRuns runs{0, 8, 0};  // fourer above onerLimit 7
    const R::Shown none = [](int) { return false; };
    ScriptedDraw d;
    d.script = {3};
    EXPECT_EQ(R::PickSingleReplacement(0, 7, runs, d.fn(), none, [](const std::string&) {}), 20);
    EXPECT_EQ(runs.fourer, 0);
    EXPECT_EQ(runs.oner, 1);
    // Both due at once: the single cube is given (it is decided last).
    runs = {8, 8, 0};
    d.script = {3};
    EXPECT_EQ(R::PickSingleReplacement(0, 7, runs, d.fn(), none, [](const std::string&) {}), 0);
    EXPECT_EQ(runs.fourer, 0);
    EXPECT_EQ(runs.oner, 0);
}

TEST(ShapeSupply, RunLimitOfSmallPicks) {
    const R::Shown none = [](int) { return false; };
    std::vector<std::string> warnings;
    const R::Warn warn = [&](const std::string& l) { warnings.push_back(l); };
    // From onerLimit 16 on, at most L + 1 = 4 small picks (index <= 21) follow each other.
    R::SupplyRuns runs;
    ScriptedDraw d;
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) {
        d.script = {7, 30};
        got.push_back(R::PickSingleReplacement(1, 16, runs, d.fn(), none, warn));
    }
    EXPECT_EQ(got, (std::vector<int>{7, 7, 7, 7, 30}));
    EXPECT_EQ(d.asked.back(), (std::pair{22, 33}));  // the replacement comes from the large shapes
    EXPECT_EQ(warnings, std::vector<std::string>{"mini here: 4"});
    EXPECT_EQ(runs.miniminor, 0);
    // A large pick resets the run; at onerLimit 34 the run may be one longer.
    runs = {0, 0, 4};
    d.script = {25};
    R::PickSingleReplacement(1, 34, runs, d.fn(), none, warn);
    EXPECT_EQ(runs.miniminor, 0);
    runs = {0, 0, 4};
    d.script = {7};
    EXPECT_EQ(R::PickSingleReplacement(1, 34, runs, d.fn(), none, warn), 7);
    EXPECT_EQ(runs.miniminor, 5);
    // Below 16 the run is not counted at all.
    runs = {0, 0, 9};
    d.script = {7};
    EXPECT_EQ(R::PickSingleReplacement(1, 15, runs, d.fn(), none, warn), 7);
    EXPECT_EQ(runs.miniminor, 9);
}

TEST(ShapeSupply, TheRunOfSmallPicksGrowsByOneExactlyAtOnerLimit34) {
    struct Case {
        int onerLimit;
        int run;  // small picks in a row before the next one is replaced
    };
    const Case cases[] = {{33, 4}, {34, 5}};
    const R::Shown none = [](int) { return false; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onerLimit);
        std::vector<std::string> warnings;
        const R::Warn warn = [&](const std::string& l) { warnings.push_back(l); };
        R::SupplyRuns runs;
        ScriptedDraw d;
        std::vector<int> got;
        // 21 is the largest of the small shapes; every draw offers it, a redraw gives 30.
        for (int i = 0; i <= c.run; ++i) {
            d.script = {R::kLastSmall, 30};
            got.push_back(R::PickSingleReplacement(1, c.onerLimit, runs, d.fn(), none, warn));
        }
        std::vector<int> want(static_cast<std::size_t>(c.run), R::kLastSmall);
        want.push_back(30);
        EXPECT_EQ(got, want);
        EXPECT_EQ(d.asked.back(), (std::pair{R::kLastSmall + 1, 33}));
        EXPECT_EQ(warnings, std::vector<std::string>{"mini here: " + std::to_string(c.run)});
    }
}

TEST(ShapeSupply, PickNotShownRedrawsAndNeverHangs) {
    ScriptedDraw d;
    d.script = {3, 3, 4, 6};
    const std::set<int> shown{3, 4};
    EXPECT_EQ(R::PickNotShown(0, 10, d.fn(), [&](int p) { return shown.count(p) > 0; }), 6);
    // Every index shown (a broken scene): returns instead of looping for ever.
    ScriptedDraw all;
    EXPECT_EQ(R::PickNotShown(2, 4, all.fn(), [](int) { return true; }), 2);
}
