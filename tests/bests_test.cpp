// The block puzzle's stored bests and progress: a write never lowers what is stored (the store
// may be ahead of the scene, and "LvlNum" is shared with the number puzzle), and a rising
// stage's best counts the points its chain adds after the stage completed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"

namespace {

using boardtest::Board;

void FillBar(Board& b) { b.sc->ProgressSlider->SetValue(b.sc->ProgressSlider->maxValue); }

bool ChainRunning(BoardManager& bm) {
    for (const char* r : {"CheckCutting", "PreDecreaseFullRow", "DecreaseFullRow", "DecreaseRowCo", "IncreaseFullRow"})
        if (bm.IsRoutineRunning(r)) return true;
    return false;
}

TEST(Bests, AStageBestCountsWhatTheChainScoresAfterTheCompletion) {
    struct Case {
        const char* what;
        bool erase;
        bool duringCut;  // else during the collapse of the cut's row
    };
    const Case cases[] = {{"during the cut", true, true},
                          {"during the collapse, rows erased", true, false},
                          {"during the collapse, rows refilled", false, false}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        Board b;
        b.store.SetInt(PrefKeys::HighScore, 50);
        b.LoadReturning(1);
        b.bm->eraseMode = tc.erase;
        b.bm->EndlessMode();
        b.SetBoard({"oooooo", "oooooo"});
        b.bm->height = 2;
        b.Offer({b.TemplateWithCells(1)});
        b.bm->Score = 100;

        b.Cut({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        if (tc.duringCut)
            b.Step(1);
        else
            ASSERT_TRUE(b.StepUntil([&] { return !b.bm->IsRoutineRunning("CheckCutting"); }));
        // The coins' glow completes the stage while the cut or its chain still scores.
        FillBar(b);
        b.bm->StageAdd();
        ASSERT_TRUE(b.bm->lvlCompleted);
        const int atCompletion = b.store.GetInt(PrefKeys::HighScore);
        EXPECT_GE(atCompletion, 100);

        ASSERT_TRUE(b.StepUntil([&] { return !ChainRunning(*b.bm); }));
        EXPECT_GT(b.bm->Score, atCompletion);
        EXPECT_EQ(b.store.GetInt(PrefKeys::HighScore), b.bm->Score);
        EXPECT_EQ(b.bm->highScore, b.bm->Score);
        EXPECT_EQ(b.Text(b.bm->bestScoreTxt), "New Best!");
    }
}

// Each write site makes the game write `value` to its key; the store already holds a value
// above, below or equal to it.
TEST(Bests, AWriteNeverLowersTheStoredValue) {
    constexpr int kValue = 7;
    struct Site {
        const char* what;
        const char* key;
        std::function<void(Board&)> write;
    };
    const Site sites[] = {
        {"stage completion: best", PrefKeys::HighScore,
         [](Board& b) {
             b.bm->EndlessMode();
             b.bm->Score = kValue;
             FillBar(b);
             b.bm->StageAdd();
         }},
        {"stage completion: stage", PrefKeys::Stage,
         [](Board& b) {
             b.bm->EndlessMode();
             b.bm->stage = kValue - 1;
             FillBar(b);
             b.bm->StageAdd();
         }},
        {"top end", PrefKeys::HighScore,
         [](Board& b) {
             b.bm->EndlessMode();
             b.bm->Score = kValue;
             b.bm->TopEnd();
         }},
        {"no-fit end, rising", PrefKeys::HighScore,
         [](Board& b) {
             b.bm->EndlessMode();
             b.bm->Score = kValue;
             b.bm->NoFitEnd();
         }},
        {"no-fit end, static", PrefKeys::HighScoreSt,
         [](Board& b) {
             b.bm->StatcMode();
             b.bm->Score = kValue;
             b.bm->NoFitEnd();
         }},
        {"combo", PrefKeys::upAch,
         [](Board& b) {
             b.bm->eraseMode = true;
             b.bm->EndlessMode();
             b.SetBoard({"oooooo"});
             b.bm->height = 1;
             b.bm->upCount = kValue;  // rows cleared this turn
             b.bm->StartRoutine("DecreaseFullRow", b.bm->DecreaseFullRow());
             b.Step(2);
         }},
        {"level completion", PrefKeys::LvlNum,
         [](Board& b) {
             b.bm->lvlNum = kValue;
             b.bm->LevelsMode();
             b.SetBoard({"oooooo"});
             b.sc->ProgressSlider->SetValue(b.sc->ProgressSlider->maxValue - 1);
             b.Cut({{0, 0}});
             b.StepSeconds(0.5);
         }},
    };
    for (const Site& site : sites) {
        for (int stored : {kValue + 10, kValue - 2, kValue}) {
            SCOPED_TRACE(std::string(site.what) + ", stored " + std::to_string(stored));
            Board b;
            b.LoadReturning(1);
            // Written after the scene has read its copies: the store is ahead of the game.
            b.store.SetInt(site.key, stored);
            site.write(b);
            EXPECT_EQ(b.store.GetInt(site.key), std::max(stored, kValue));
        }
    }
}

}  // namespace
