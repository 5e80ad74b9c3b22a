// The pure rules of the number puzzle over plain data: the target draw and its acceptance, the
// running-sum display, the score and the multiplier's climb, the gravity settle of a column,
// the rise's relief and pressure, the level bars, the layout for an aspect ratio, the rating
// counter and the texts the game writes in both languages. BoardManagerB and ShapeCheckerB
// call them; tests drive them directly.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/common/RatePrompt.h"

namespace eng {
class Random;
}

namespace NumoriaRules {

inline constexpr int kRows = 9;
inline constexpr int kTopRow = 8;
// A draw takes its cubes from the rows below the top row.
inline constexpr int kDrawRows = 8;
// Failed draw attempts after which any target is accepted.
inline constexpr int kTryLimit = 50;
inline constexpr float kTimerSeconds = 10.0f;

// How a rule draws: a float in [0, 1] and an integer in [lo, hi) (lo when empty).
struct Dice {
    std::function<float()> value;
    std::function<int(int lo, int hi)> range;
};
Dice DiceOf(eng::Random& r);

// ---- the running sum ----
struct SumShown {
    std::string text;
    eng::Color tint;
};
inline constexpr eng::Color kSumEqual = eng::Color(0.3529412f, 0.84313726f, 0.4117647f, 1);
inline constexpr eng::Color kSumOver = eng::Color(1, 0.3647059f, 0.34509805f, 1);
inline constexpr eng::Color kSumUnder = eng::Color(0.25490198f, 0.70980394f, 0.9843137f, 1);
SumShown SumDisplay(int sum, int goal);
// The target as shown while a selection changes (padded so it stays put beside the sum).
std::string GoalWhileSelecting(int goal);

// ---- the target draw ----
// How many cubes an attempt adds up. lowGoal is consumed (and may be set again); v is the
// attempt's uniform draw, read only when lowGoal was clear; n the cubes to draw from.
int CubesToSum(bool& lowGoal, float v, bool levelMode, int score, int n);

enum class Verdict { Accept, Retry, RetryLow };
// An attempt's target against the one before it and the failed attempts so far.
Verdict JudgeGoal(int goal, int oldGoal, int tryin);

struct GoalState {
    int numberGoal = 0;
    int oldGoal = 0;
    int tryin = 0;
    bool lowGoal = false;
};
struct Attempt {
    int cubes = 0;
    int sum = 0;
};
// Attempts until one is accepted. numbers are the cubes on in the draw rows, column by column
// from column 0, bottom to top. False (and no target) when fewer than 4 cubes are there: a
// row must rise first. attempts, when given, receives every attempt in order.
bool DrawGoal(GoalState& s, const std::vector<int>& numbers, bool powAdded, bool levelMode, int score,
              const Dice& dice, std::vector<Attempt>* attempts = nullptr);

// ---- score ----
// What a cut of k cubes for target goal scores outside the level game.
int CutScore(int k, int goal, int upCleared);
// The score line: the score, and " +" and the bonus while there is one.
std::string ScoreLine(int score, int upCleared);
// After a cube's points: the rise's random scale grows by 1 (up to 16) once the score has
// passed the moving threshold, while the pressure is not yet high.
void MultiplierStep(int score, int& scoreFiveh, float& randmMultplier, int oneLimit);

// ---- numbers on the cubes ----
// The bound of a number draw: 1 to 5, or 1 to 4 under high pressure outside the level game.
int MaxNum(int oneLimit, bool levelMode);
// The bound of a respawn in the rising mode.
int RespawnBound(int score, int lvlNum);

// ---- the gravity settle ----
struct Slot {
    int id = -1;
    bool on = false;
};
using Column = std::array<Slot, kRows>;
// The column after its on cubes have fallen into the gaps below them; the cubes that were off
// fill the freed slots at the top in the order the scan met them.
Column SettleColumn(const Column& column);

// ---- the row rise ----
struct Pressure {
    int count = 0;
    int oneLimitAdd = 0;
};
// From v x randmMultplier: how many cubes the new row switches on first, and how much the
// pressure grows.
Pressure PressureOf(float scaled);
struct RiseState {
    int oneLimit = 0;
    int relief = 0;
    float randmMultplier = 0;
};
// The relief period of a rise under high pressure: it starts (the scale drops by 7) or counts
// down, and at its end the pressure returns to 0 and the scale is restored.
void ReliefStep(RiseState& s, int height, const Dice& dice);
// The falling variant's step from w = v x randmMultplier; oneLimit is updated in place.
int FallCount(float scaled, int& oneLimit);

// ---- the level game ----
// The cubes to cut in level L (from 1); levels from 11 on draw it anew at every start.
int LevelBarMax(int level, const Dice& dice);
float LevelMultiplier(int level);

// ---- the layout ----
struct Layout {
    float orthographicSize = 0;
    eng::Vec3 cameraPosition{0.0f};
    eng::Vec2 goalTextPosition{0.0f};
    eng::Vec2 cornerButtonPosition{0.0f};
    eng::Vec2 timerPosition{0.0f};
    float timerScale = 1;
    eng::Vec2 tutorialTextPosition{0.0f};
};
Layout LayoutFor(float aspect);
// Tall screens get a wider view at scene start.
inline constexpr float kTallAspect = 0.53f;
inline constexpr float kTallSize = 7.0f;

// ---- the rating prompt ----
using RateVerdict = rateprompt::RateVerdict;
// Shows the prompt when the counter has reached 3 and starts it again; a rated player (99) is
// never asked.
RateVerdict RateStep(int counter);
inline constexpr int kRated = rateprompt::kRated;

// ---- texts the game writes (lang 1 = Turkish, otherwise English) ----
inline constexpr int kTurkish = 1;
inline constexpr int kEnglish = 2;
const char* LostCaption(int lang);
const char* LevelDoneCaption(int lang);
const char* ScoreCaption(int lang);
std::string LevelCaption(int level, int lang);
std::string BestMessage(int score, int lang);
// The in-game best line, "Best " and the number.
std::string BestLine(int best, int lang);
// The home menu's way back into a kept game: its score, or its level in the level game.
std::string ContinueLine(bool levelMode, int score, int level, int lang);
// The end panel's button: it goes on to the next level after a completed one.
const char* EndButtonCaption(bool levelDone, int lang);
// The tutorial caption of step 0, 1 or 2.
const char* TutorialCaption(int step, int lang);

}  // namespace NumoriaRules
