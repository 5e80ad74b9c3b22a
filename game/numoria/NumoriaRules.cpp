/*
 * Holds the puzzle's decisions as functions of their arguments; lasting changes go back through
 * results or through references such as GoalState and RiseState. In the target draw, DrawGoal asks
 * CubesToSum for a cube count, adds up that many numbers taken at random, and lets JudgeGoal
 * accept the sum or send it round again. Chance enters only through a Dice, so a scripted one
 * makes a draw repeatable. Several rules share the pressure in oneLimit and treat 18 as the point
 * where it turns high.
 */
#include "game/numoria/NumoriaRules.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace NumoriaRules {

// Both lambdas keep a reference to r, so the Dice must not outlive it.
Dice DiceOf(eng::Random& r) {
    return Dice{[&r] { return r.Value(); }, [&r](int lo, int hi) { return r.Range(lo, hi); }};
}

SumShown SumDisplay(int sum, int goal) {
    const std::string n = std::to_string(sum);
    if (sum == goal) return {n + " =", kSumEqual};
    if (sum > goal) return {n + " >", kSumOver};
    return {n + " <", kSumUnder};
}

std::string GoalWhileSelecting(int goal) {
    return std::string(goal >= 10 ? 7 : 6, ' ') + std::to_string(goal);
}

// A pending low draw returns first, so it takes 3 cubes even at score 0. Otherwise v below 0.3, or
// below 0.6 in the level game, sets lowGoal for the next call, even when this one returns 2 for a
// zero score. With 8 cubes or fewer all of them are summed: n = 6 gives 6.
int CubesToSum(bool& lowGoal, float v, bool levelMode, int score, int n) {
    if (lowGoal) {
        lowGoal = false;
        return 3;
    }
    int a = 4;
    if (v < 0.3f) lowGoal = true;
    else if (v > 0.93f && !levelMode) a = 5;
    if (levelMode && v < 0.6f) lowGoal = true;
    if (score == 0) return 2;
    return n > 8 ? a : n;
}

// Sums from 5 to 11 pass unless they repeat the attempt before. The limit overrides every range:
// the attempt judged at tryin 50 is accepted whatever its sum, and that is what bounds the loop in
// DrawGoal.
Verdict JudgeGoal(int goal, int oldGoal, int tryin) {
    const bool exhausted = tryin >= kTryLimit;
    if (goal >= 12) return exhausted ? Verdict::Accept : Verdict::RetryLow;
    if (goal >= 5) return goal != oldGoal || exhausted ? Verdict::Accept : Verdict::Retry;
    return exhausted ? Verdict::Accept : Verdict::Retry;
}

bool DrawGoal(GoalState& s, const std::vector<int>& numbers, bool powAdded, bool levelMode, int score,
              const Dice& dice, std::vector<Attempt>* attempts) {
    const int n = static_cast<int>(numbers.size());
    std::vector<int> pool;
    for (;;) {
        s.oldGoal = s.numberGoal;
        s.numberGoal = 0;
        int k = 0;
        if (!powAdded) {
            if (n < 4) return false;
            pool = numbers;
            // A pending low draw spends no random value, so lowGoal also affects where the dice
            // sequence stands afterwards.
            const float v = s.lowGoal ? 0.0f : dice.value();
            k = std::min(CubesToSum(s.lowGoal, v, levelMode, score, n), n);
            for (int i = 0; i < k; ++i) {
                const int at = dice.range(0, static_cast<int>(pool.size()));
                s.numberGoal += pool[static_cast<std::size_t>(at)];
                // Removing the number from the copy keeps one cube from counting twice in a sum.
                pool.erase(pool.begin() + at);
            }
        }
        if (attempts) attempts->push_back({k, s.numberGoal});
        switch (JudgeGoal(s.numberGoal, s.oldGoal, s.tryin)) {
            case Verdict::Accept:
                return true;
            case Verdict::RetryLow:
                // Three cubes can still add up to 15, so this verdict must count as a failed
                // attempt too.
                s.lowGoal = true;
                [[fallthrough]];
            case Verdict::Retry:
                s.tryin += 1;
                break;
        }
    }
}

// For 3 cubes, target 9 and upCleared 2 this gives (3 + 9) * 3 = 36.
int CutScore(int k, int goal, int upCleared) { return (k + goal) * (upCleared + 1); }

std::string ScoreLine(int score, int upCleared) {
    std::string line = std::to_string(score);
    if (upCleared >= 1) line += " +" + std::to_string(upCleared);
    return line;
}

void MultiplierStep(int score, int& scoreFiveh, float& randmMultplier, int oneLimit) {
    if (score > scoreFiveh && randmMultplier < 16 && oneLimit <= 17) {
        randmMultplier += 1;
        // The threshold restarts from the score reached: passing 60 with 75 moves it to 135, and a
        // big jump still earns one step.
        scoreFiveh = score + 60;
    }
}

int MaxNum(int oneLimit, bool levelMode) { return oneLimit < 18 || levelMode ? 5 : 4; }

int RespawnBound(int score, int lvlNum) { return score > 200 || lvlNum > 10 ? 5 : 4; }

// Off slots gather in gaps until an on slot turns up; that slot and all above it then move down by
// n, and the gaps go in at the top, so no id is lost or doubled. With 0 and 1 off and 2 on, the
// cube lands in 0 and the gaps in 7 and 8.
Column SettleColumn(const Column& in) {
    Column col = in;
    std::array<Slot, kRows> gaps{};
    int n = 0;
    for (int r = 0; r < kRows; ++r) {
        if (!col[static_cast<std::size_t>(r)].on) {
            gaps[static_cast<std::size_t>(n++)] = col[static_cast<std::size_t>(r)];
            continue;
        }
        if (n == 0) continue;
        // Read upward, so every slot is read before the shift writes over it.
        for (int i = r; i < kRows; ++i) col[static_cast<std::size_t>(i - n)] = col[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j) col[static_cast<std::size_t>(kRows - n + j)] = gaps[static_cast<std::size_t>(j)];
        // Go on just above the cube that started the shift.
        r -= n;
        n = 0;
    }
    return col;
}

Pressure PressureOf(float scaled) {
    if (scaled < 2) return {1, 0};
    if (scaled < 4) return {2, 3};
    if (scaled < 6) return {3, 6};
    if (scaled < 8) return {4, 9};
    return {5, 12};
}

// A relief of 0 means no period is running, so the starting value must be at least 1, which lo
// ensures. Height 9 draws 5 to 8; height 1 takes 1 without a draw. The countdown's last call gives
// back the 7 taken at the start.
void ReliefStep(RiseState& s, int height, const Dice& dice) {
    if (s.oneLimit < 18) return;
    if (s.relief == 0) {
        const int lo = std::max(height - 4, 1);
        s.relief = lo < height ? dice.range(lo, height) : lo;
        s.randmMultplier -= 7;
        return;
    }
    s.relief -= 1;
    if (s.relief <= 0) {
        s.oneLimit = 0;
        s.randmMultplier += 7;
    }
}

// The pressure grows by one less than the result: w = 2.5 returns 3 and adds 2.
int FallCount(float w, int& oneLimit) {
    if (w < 1) {
        oneLimit = 0;
        return 1;
    }
    const int k = w < 2 ? 2 : w < 3 ? 3 : w < 4 ? 4 : 5;
    oneLimit += k - 1;
    return k;
}

// Level 4 gives 32, level 5 gives 50, and from level 11 the draw yields 115 to 139.
int LevelBarMax(int level, const Dice& dice) {
    if (level <= 4) return 8 * level;
    if (level <= 10) return 10 * level;
    return dice.range(115, 140);
}

float LevelMultiplier(int level) { return level <= 4 ? 10.0f : level <= 10 ? 12.0f : 16.0f; }

Layout LayoutFor(float aspect) {
    Layout l;
    // The target sits under the level bar with its caption beside it, and the timer ring stands
    // apart at the right under the best line: on every shape the band above the board holds
    // them side by side, so none cuts into another.
    l.goalTextPosition = {0, -120};
    l.timerPosition = {-45, -100};
    l.timerScale = 1;
    if (aspect >= 0.77f) {
        l.orthographicSize = 6.3f;
        l.cameraPosition = {2, 10.34f, 5};
        l.cornerButtonPosition = {74, 90};
        // The board reaches low on a wide screen: the caption takes the strip under it.
        l.tutorialTextPosition = {0, 31};
    } else {
        l.orthographicSize = 6.9f;
        l.cameraPosition = {2, 10.34f, 4};
        l.cornerButtonPosition = {70, 80};
        // Above the corner buttons and under the bottom row.
        l.tutorialTextPosition = {0, 141};
    }
    return l;
}

// From 0 the counter goes 1, 2, 3, then the prompt shows and it restarts at 0. From 99 on it only
// grows, so it never comes back into the asking range.
RateVerdict RateStep(int counter) {
    if (counter >= 3 && counter <= 98) return {true, 0};
    return {false, counter + 1};
}

const char* LostCaption(int lang) { return lang == kTurkish ? "OYUN\nBİTTİ" : "GAME\nOVER"; }

const char* LevelDoneCaption(int lang) { return lang == kTurkish ? "BÖLÜM\nTAMAMLANDI" : "LEVEL\nCOMPLETED"; }

const char* ScoreCaption(int lang) { return lang == kTurkish ? "skor" : "score"; }

std::string LevelCaption(int level, int lang) {
    return (lang == kTurkish ? "Bölüm " : "Level ") + std::to_string(level);
}

std::string BestMessage(int score, int lang) {
    return (lang == kTurkish ? "Yeni Rekor! " : "New Best! ") + std::to_string(score);
}

std::string BestLine(int best, int lang) { return (lang == kTurkish ? "En İyi " : "Best ") + std::to_string(best); }

std::string ContinueLine(bool levelMode, int score, int level, int lang) {
    const std::string head = lang == kTurkish ? "SÜRDÜR " : "CONTINUE ";
    return head + (levelMode ? LevelCaption(level, lang) : std::to_string(score));
}

const char* EndButtonCaption(bool levelDone, int lang) {
    if (levelDone) return lang == kTurkish ? "SONRAKİ BÖLÜM" : "NEXT LEVEL";
    return lang == kTurkish ? "TEKRAR OYNA" : "PLAY AGAIN";
}

const char* TutorialCaption(int step, int lang) {
    static const char* const kEnglish[3] = {"Select blocks to make addition",
                                            "Equalize the numbers you collect with the target",
                                            "Don't let the blocks surpass the top"};
    static const char* const kTurkishTexts[3] = {"Sayıları toplamak için dokun", "Topladığın sayıları hedef sayıya eşitle",
                                                 "Blokların en üste ulaşmasını engelle"};
    const int i = std::clamp(step, 0, 2);
    return lang == kTurkish ? kTurkishTexts[i] : kEnglish[i];
}

}  // namespace NumoriaRules
