// The board cube: the touches of a trace, the roll of a fresh kind and its limits, the timed
// moves, the alarm flash, and the floor row's flash.
#include <gtest/gtest.h>

#include <cmath>

#include "board_fixture.h"
#include "engine/core/Random.h"

namespace {

using boardtest::Board;

// A rising-mode board at stage 1 with every cube plain, nothing running.
void PlainRisingBoard(Board& b) {
    b.LoadReturning(1);
    b.bm->EndlessMode();
    // The text lists the top row first, so the last string is row 0, and the character index is
    // the column.
    b.SetBoard({"oooooo", "oooooo", "oooooo"});
}

TEST(BoardCube, TraceCollectsEachPlainCubeOnceAndNeverABlackOne) {
    Board b;
    PlainRisingBoard(b);
    // The B is the second character of the middle string, which makes it column 1, row 1.
    b.SetBoard({"oooooo", "oBoooo", "oooooo"});
    CubeMan* black = b.At(1, 1);
    CubeMan* a = b.At(2, 1);
    CubeMan* c = b.At(2, 2);

    black->OnPointerDown();  // a trace may start on a black cube
    EXPECT_TRUE(b.bm->drawin);
    EXPECT_TRUE(b.bm->CubesToCut.empty());
    a->OnPointerEnter();
    c->OnPointerEnter();
    a->OnPointerEnter();      // back over a traced cube
    black->OnPointerEnter();  // and over the black one
    // Four enters leave two entries: the repeated cube is not added again and the black one is
    // refused. The list keeps the order of the trace.
    ASSERT_EQ(b.bm->CubesToCut.size(), 2u);
    EXPECT_EQ(b.bm->CubesToCut[0], &a->gameObject());
    EXPECT_EQ(b.bm->CubesToCut[1], &c->gameObject());
    EXPECT_TRUE(a->drawed && c->drawed && !black->drawed);
    EXPECT_EQ(a->mr->color, a->highlColor);
    EXPECT_TRUE(b.bm->gameplayStarted);
}

TEST(BoardCube, TouchesAreIgnoredWhileTracingIsOff) {
    Board b;
    PlainRisingBoard(b);
    // With canDraw off, the press, the move and the release must each do nothing. The release is
    // covered by CubesToCheck, which stays empty because no trace is handed over for matching.
    b.bm->canDraw = false;
    b.At(0, 0)->OnPointerDown();
    b.At(1, 0)->OnPointerEnter();
    b.At(0, 0)->OnPointerUp();
    EXPECT_TRUE(b.bm->CubesToCut.empty());
    EXPECT_FALSE(b.At(0, 0)->drawed);
    EXPECT_TRUE(b.sc->CubesToCheck.empty());
}

TEST(BoardCube, ATapOnAPlainCubeIsAOneCubeTrace) {
    Board b;
    PlainRisingBoard(b);
    // The lookup gives the index of a one-cell shape, and a negative result would mean there is
    // none. That shape has to be on offer, or the one-cube trace would match nothing and no cut
    // would run.
    const int single = b.TemplateWithCells(1);
    ASSERT_GE(single, 0);
    b.Offer({single});
    CubeMan* k = b.At(3, 2);
    k->OnPointerDown();
    k->OnPointerUp();
    EXPECT_FALSE(b.bm->canDraw);  // the cut runs
    b.Step(2);
    EXPECT_FALSE(k->gameObject().activeSelf());
    EXPECT_EQ(b.bm->Score, 2);  // stage 1: two points per cube
}

TEST(BoardCube, ArmedRowPowerTurnsTheTappedCubeIntoARowBlast) {
    Board b;
    // The stored best is written before the load so that the scene finds it when it starts.
    b.store.SetInt("HighScoreSt", 5);
    b.LoadReturning(1);
    b.bm->StatcMode();
    std::vector<std::string> full(9, "oooooo");
    // With nine strings, index 7 is row 8 - 7 = 1, so the column mark C sits at column 2, row 1,
    // the cube tapped below.
    full[7] = "ooCooo";  // row 1
    b.SetBoard(full);
    b.Offer({b.TemplateWithCells(1)});
    b.bm->RowPowerupActivate();
    EXPECT_TRUE(b.bm->rowPwrActivated);
    EXPECT_FALSE(b.bm->canDraw);
    EXPECT_TRUE(b.bm->arrows->activeSelf());
    // The C cube already counted as one power mark and arming adds another. The tap then drops the
    // column mark and the blast spends the row mark, which brings the count from 2 to 0.
    EXPECT_EQ(b.bm->powerupCount, 2);  // granted one for the mark the blast will use

    // The objects are remembered by pointer because a collapse reassigns the slots. The later
    // check can then show that the same six objects came back as row 8.
    std::vector<eng::SceneObject*> row1;
    for (int c = 0; c < 6; ++c) row1.push_back(b.bm->allBlocks[c][1]);
    CubeMan* k = b.At(2, 1);
    k->OnPointerDown();
    // The tapped cube lost its column mark, took the row mark and went off; the row scan
    // started at once and used the mark.
    EXPECT_FALSE(k->gameObject().activeSelf());
    EXPECT_FALSE(k->columnPow);
    EXPECT_EQ(b.bm->powerupCount, 0);
    EXPECT_FALSE(b.bm->arrows->activeSelf());
    EXPECT_FALSE(b.bm->rowPwrActivated);  // outside the rising mode it disarms at once

    ASSERT_TRUE(b.SettleUntilTraceable());
    // Row 1 was blasted and collapsed; its objects came back as a fresh top row.
    EXPECT_EQ(b.CountOn(), 54);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(b.bm->allBlocks[c][8], row1[static_cast<std::size_t>(c)]);
    // The 25 points are for the collapsed row alone. The tapped cube adds no point of its own,
    // unlike a cube cut by a trace.
    EXPECT_EQ(b.bm->Score, 25);
}

// One setting of the board's limits and the kinds a roll may then give. blackCount covers black
// and double cubes together, and powerupCount covers row and column marks together.
struct RollCase {
    const char* what;
    bool rising;
    int stage;
    int score;
    int blackCount;
    int powerupCount;
    int tutoed;
    bool tutoing;
    bool blacks, doubles, powers;  // may each kind appear at all
};

TEST(BoardCube, ReSpawnRollsOnlyTheKindsItsLimitsAllow) {
    const RollCase cases[] = {
        {"rising stage 0", true, 0, 50, 0, 0, 0, false, false, false, true},
        {"rising stage 1", true, 1, 50, 0, 0, 0, false, false, true, true},
        {"rising stage 2", true, 2, 50, 0, 0, 0, false, true, true, true},
        {"rising, three black or double", true, 4, 50, 3, 0, 0, false, false, false, true},
        {"rising, two power cubes", true, 4, 50, 0, 2, 0, false, true, true, false},
        {"rising, score 1", true, 4, 1, 0, 0, 0, false, true, true, false},
        {"static before any tutorial", false, 2, 50, 0, 0, 0, false, false, false, true},
        {"static stage 0", false, 0, 50, 0, 0, 1, false, false, false, true},
        {"static stage 1", false, 1, 50, 0, 0, 1, false, false, true, true},
        {"static stage 2", false, 2, 50, 0, 0, 1, false, true, true, true},
        {"static, score 1", false, 2, 1, 0, 0, 1, false, true, true, false},
        {"static, three black or double", false, 2, 50, 3, 0, 1, false, false, false, true},
    };
    for (const RollCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        Board b;
        b.LoadReturning(1);
        b.bm->tetMode = tc.rising;
        b.bm->staticMode = !tc.rising;
        b.bm->stage = tc.stage;
        b.bm->Score = tc.score;
        b.bm->tutoed = tc.tutoed;
        b.bm->tutoing = tc.tutoing;
        int blacks = 0, doubles = 0, powers = 0;
        // Twenty seeds of 150 rolls make 3000 rolls a case, enough for an allowed kind to turn up
        // while the run stays repeatable.
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            b.engine.random().Seed(seed);
            for (int i = 0; i < 150; ++i) {
                // Both counters are put back before each roll. ReSpawn raises them when it makes a
                // special cube, so without this the limits would soon be reached and later rolls
                // would test another case.
                b.bm->blackCount = tc.blackCount;
                b.bm->powerupCount = tc.powerupCount;
                CubeMan* k = b.At(i % 6, 3);
                k->ReSpawn();
                blacks += k->BlackBlock;
                doubles += k->DoubleBlock;
                powers += (k->rowPow || k->columnPow);
                EXPECT_EQ(b.bm->blackCount, tc.blackCount + (k->BlackBlock || k->DoubleBlock));
                EXPECT_EQ(b.bm->powerupCount, tc.powerupCount + (k->rowPow || k->columnPow));
            }
        }
        // A false flag demands not one such cube in 3000 rolls, and a true flag at least one. At
        // rising stage 1, for example, doubles must appear and blacks must not.
        EXPECT_EQ(blacks > 0, tc.blacks) << blacks;
        EXPECT_EQ(doubles > 0, tc.doubles) << doubles;
        EXPECT_EQ(powers > 0, tc.powers) << powers;
    }
}

TEST(BoardCube, ReSpawnKeepsTutorialRowsPlainInTheStaticMode) {
    Board b;
    b.LoadReturning(1);
    b.bm->staticMode = true;
    b.bm->tetMode = false;
    // Stage 2 with score 50 and tutoed 1 allows every kind in the static mode, as the table above
    // shows, so the running tutorial is what keeps rows 1 and 2 plain here.
    b.bm->stage = 2;
    b.bm->Score = 50;
    b.bm->tutoed = 1;
    b.bm->tutoing = true;
    int specialInTutorialRows = 0, specialElsewhere = 0;
    for (int i = 0; i < 3000; ++i) {
        b.bm->blackCount = 0;
        b.bm->powerupCount = 0;
        // The row cycles through 0 to 3, so half of the 3000 rolls land in the tutorial rows and
        // half outside them.
        const int row = i % 4;  // rows 1 and 2 are the tutorial's
        CubeMan* k = b.At(i % 6, row);
        k->ReSpawn();
        const bool special = k->BlackBlock || k->DoubleBlock || k->rowPow || k->columnPow;
        ((row == 1 || row == 2) ? specialInTutorialRows : specialElsewhere) += special;
    }
    EXPECT_EQ(specialInTutorialRows, 0);
    // Without this check the test would also pass if no special cube were rolled anywhere.
    EXPECT_GT(specialElsewhere, 0);
}

TEST(BoardCube, ReSpawnGivesEachKindItsLook) {
    Board b;
    b.LoadReturning(1);
    b.bm->tetMode = true;
    b.bm->stage = 2;
    b.bm->Score = 50;
    bool sawBlack = false, sawDouble = false, sawPower = false, sawPlain = false;
    for (int i = 0; i < 2000; ++i) {
        b.bm->blackCount = 0;
        b.bm->powerupCount = 0;
        CubeMan* k = b.At(0, 0);
        k->ReSpawn();
        EXPECT_FALSE(k->drawed);
        if (k->BlackBlock) {
            sawBlack = true;
            // A rising-mode black cube differs from a plain one by its tint and shares sprite 0
            // with it. Doubles have sprite 4, row marks sprite 2 and column marks sprite 3.
            EXPECT_EQ(k->mr->color, CubeMan::kBlackRising);
            EXPECT_EQ(k->mr->sprite, k->cubeSprites[0]);
        } else if (k->DoubleBlock) {
            sawDouble = true;
            EXPECT_EQ(k->mr->sprite, k->cubeSprites[4]);
        } else if (k->rowPow || k->columnPow) {
            sawPower = true;
            EXPECT_EQ(k->mr->color, CubeMan::kPowerGreen);
            EXPECT_EQ(k->mr->sprite, k->cubeSprites[k->columnPow ? 3 : 2]);
        } else {
            sawPlain = true;
            EXPECT_EQ(k->mr->color, b.bm->cubeStColor);
            EXPECT_EQ(k->mr->sprite, k->cubeSprites[0]);
        }
    }
    // The look checks sit inside branches, so this makes sure that each of the four branches ran.
    EXPECT_TRUE(sawBlack && sawDouble && sawPower && sawPlain);
}

// One timed move: target is a row or column index, axisEnd the same place as a coordinate, and
// startsAfter the delay in seconds before the cube sets off.
struct MoveCase {
    const char* what;
    eng::Vec3 from;
    int target;
    float axisEnd;  // where the moving coordinate ends
    double startsAfter;
};

TEST(BoardCube, MovesWaitThenRunAtSevenUnitsPerSecondAndSnap) {
    const MoveCase cases[] = {
        {"down a row", {2, 0, 5}, 4, 4.0f, 0.1},
        {"left a column", {3, 0, 6}, 1, 1.0f, 0.1},
        {"up a row", {2, 0, 4}, 5, 5.0f, 0.2},
    };
    for (int kind = 0; kind < 3; ++kind) {
        const MoveCase& tc = cases[kind];
        SCOPED_TRACE(tc.what);
        Board b;
        PlainRisingBoard(b);
        CubeMan* k = b.At(0, 0);
        // The cube is placed by hand, away from its slot, because the move runs from its current
        // position.
        k->transform().localPosition = tc.from;
        auto axis = [&] { return kind == 1 ? k->transform().localPosition.x : k->transform().localPosition.z; };
        const float start = axis();
        if (kind == 0) k->DecreaseBlockRow(tc.target);
        if (kind == 1) k->DecreaseBlockColumn(tc.target);
        if (kind == 2) k->IncreaseBlockRow(tc.target);
        EXPECT_TRUE(k->decreasing);
        EXPECT_EQ(k->decNum, tc.target);

        // At 30 frames a second, seven units a second come to about 0.233 units a frame. A
        // one-unit move takes 4.29 such steps, so the last one is cut short at the target.
        const float step = 7.0f / 30.0f;
        int frames = 0;
        float previous = start;
        // The cap of 120 frames, four seconds, turns a move that does not end into a failed check
        // instead of an endless loop.
        while (k->decreasing && frames < 120) {
            b.Step(1);
            ++frames;
            const float now = axis();
            // With a delay of 0.1 s, frames 1 and 2 must show no movement. The small margin leaves
            // out frame 3, whose time equals the delay.
            if (frames / 30.0 < tc.startsAfter - 1e-9) {
                EXPECT_EQ(now, start) << "frame " << frames;
            }
            // Between frames the cube is a whole number of 7/30 steps along, or on its target.
            const float travelled = std::fabs(now - start);
            if (now != tc.axisEnd) {
                EXPECT_NEAR(travelled / step, std::round(travelled / step), 1e-3);
            }
            // These two checks rule out overshoot and any step back: the cube stays within the
            // full distance and its gap to the target does not grow.
            EXPECT_LE(std::fabs(now - start), std::fabs(tc.axisEnd - start) + 1e-6);
            EXPECT_LE(std::fabs(now - tc.axisEnd), std::fabs(previous - tc.axisEnd) + 1e-6);
            previous = now;
        }
        EXPECT_FALSE(k->decreasing);
        EXPECT_EQ(axis(), tc.axisEnd);  // snapped exactly
        const float distance = std::fabs(tc.axisEnd - start);
        // A one-unit move down should take 0.1 + 1/7, about 0.24 s. The tolerance of two and a
        // half frames covers the rounding of the delay and of the last step to whole frames.
        EXPECT_NEAR(frames / 30.0, tc.startsAfter + distance / 7.0, 2.5 / 30.0);
        // The other coordinates never moved.
        const eng::Vec3 end = k->transform().localPosition;
        EXPECT_EQ(kind == 1 ? end.z : end.x, kind == 1 ? tc.from.z : tc.from.x);
    }
}

TEST(BoardCube, AlarmFlashesThreeTimesUnlessTheCubeIsRerolled) {
    Board b;
    PlainRisingBoard(b);
    CubeMan* k = b.At(1, 1);
    k->Alerting();
    EXPECT_TRUE(k->alertingg);
    EXPECT_EQ(k->mr->color, k->highlColor);
    // The first flash is already lit when counting starts, so the loop counts changes from dark to
    // lit and the check below adds one.
    int flashes = 0;
    bool lit = true;
    for (int f = 0; f < 60 && k->alertingg; ++f) {
        b.Step(1);
        const bool nowLit = k->mr->color == k->highlColor;
        if (nowLit && !lit) ++flashes;
        lit = nowLit;
    }
    EXPECT_EQ(flashes + 1, 3);
    EXPECT_FALSE(k->alertingg);
    EXPECT_EQ(k->mr->color, b.bm->cubeStColor);

    // A re-roll ends the flashing and the cube keeps its new look.
    k->Alerting();
    b.Step(2);
    b.bm->powerupCount = 0;
    k->ReSpawn();
    // The roll is random, so the colour is set to a known one afterwards. A flash that was still
    // running would overwrite it during the next 1.5 seconds.
    k->SetColor(CubeMan::kPowerGreen);
    b.StepSeconds(1.5);
    EXPECT_FALSE(k->alertingg);
    EXPECT_EQ(k->mr->color, CubeMan::kPowerGreen);
}

TEST(BoardCube, HighLedSwitchesTheCubeOffAfterAThirdOfASecond) {
    Board b;
    PlainRisingBoard(b);
    b.SetBoard({"oooooo", "ooDooo"});
    CubeMan* k = b.At(2, 0);
    k->HighLed();
    EXPECT_EQ(k->mr->color, k->highlColor);
    // Eight frames stay short of a third of a second and the two after them reach it, so the
    // switch-off is caught between 0.27 and 0.33 s.
    b.Step(8);  // 0.27 s
    EXPECT_TRUE(k->gameObject().activeSelf());
    b.Step(2);
    EXPECT_FALSE(k->gameObject().activeSelf());
    EXPECT_FALSE(k->DoubleBlock);
    EXPECT_EQ(b.bm->blackCount, 0);
}

TEST(BoardCube, FloorRowFlashesUpAndDownInSixStepsEach) {
    Board b;
    PlainRisingBoard(b);
    TileParent* row = b.floor[3];
    const eng::Color base = row->bgColors[2], flash = row->bgColors[3];
    // Turns the red channel into a fraction: 0 is the resting colour and 1 the full flash. The two
    // colours must differ in red, or this would divide by zero.
    auto shade = [&] { return (row->sprites[0]->color.r - base.r) / (flash.r - base.r); };
    row->BackTileF();
    std::vector<float> seen;
    // A shade is recorded when it differs from the last one, so frames that hold a step add
    // nothing and the list shows the steps themselves.
    for (int f = 0; f < 90; ++f) {
        b.Step(1);
        const float c = shade();
        if (seen.empty() ? c != 0.0f : std::fabs(c - seen.back()) > 1e-4f) seen.push_back(c);
    }
    // Steps are 0.17 wide and clamped at both ends: the sixth would reach 1.02 and stops at 1, and
    // on the way down 0.15 - 0.17 stops at 0.
    const std::vector<float> expected = {0.17f, 0.34f, 0.51f, 0.68f, 0.85f, 1.0f,
                                         0.83f, 0.66f, 0.49f, 0.32f, 0.15f, 0.0f};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4) << i;
    for (auto* tile : row->sprites) EXPECT_EQ(tile->color, base);
}

}  // namespace
