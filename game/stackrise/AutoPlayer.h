// A player for the block-shape puzzle that needs no person: before each frame it looks at the
// game and queues the touches a player would make, through the same input path (presses,
// slides and releases at the screen points of cubes, taps on controls). It traces offered
// shapes where the game's own fit search places them, uses the power-up and the revive now and
// then, restarts after each end and reports every game. It is the registered player of both
// scenes of the puzzle (--autoplay, the soak, the benchmarks). Its choices come from a source
// seeded by the run's seed, so a headless run replays exactly.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Player.h"
#include "engine/core/Random.h"
#include "game/common/GestureDriver.h"
#include "game/stackrise/ShapeRules.h"

namespace eng {
class Engine;
class Scene;
class SceneObject;
}  // namespace eng

class BlockParent;
class BoardManager;
class ShapeChecker;

namespace stackrise {

// Which games the player starts from the home screen: the rising mode, the static mode, or
// the two in turn.
enum class AutoMode { Rising, Static, Mixed };
std::optional<AutoMode> ParseAutoMode(std::string_view name);
const char* AutoModeName(AutoMode mode);

// One finished game.
struct GameRecord {
    int number = 0;         // from 1
    std::string mode;       // "rising" or "static"
    int stage = 0;          // as the game shows it, from 1
    int score = 0;
    int cuts = 0;           // traces the game cut
    int rows = 0;           // rows cleared (in the static mode columns too), power blasts included
    long frames = 0;        // from the end of the game before (or the start) to the restart
    bool stageCompleted = false;
    bool revived = false;
    int powerUps = 0;
};
// "game=3 mode=rising stage=2 score=410 cuts=31 rows=7 frames=2890 end=lost revived=1 powerups=1"
std::string FormatGameLine(const GameRecord& game);

struct AutoPlayerOptions {
    AutoMode mode = AutoMode::Rising;
    std::uint64_t seed = 1;
    float powerUpChance = 0.35f;  // each time a charged power-up could be used
    float reviveChance = 0.5f;    // each time a revive is offered
    float looseChance = 0.15f;    // a move picked at random among the fitting ones, not the best
    // Frames the player looks at the board after each move before the next, as a person
    // would (0: at once).
    int thinkFrames = 0;
    // Past this many cuts in one game every move is a random fitting one, as a tiring person
    // plays: a static game played well can otherwise go on for as long as anyone likes.
    int tireAfterCuts = 300;
    // Frames without any touch before the player calls the game stuck (a fault) and reloads
    // the scene.
    long stallFrames = 1800;
};

// The modes a player can be asked for, the default first.
inline constexpr std::array<const char*, 3> kAutoModes = {"rising", "static", "mixed"};

class AutoPlayer : public eng::Player {
public:
    AutoPlayer(eng::Engine& engine, AutoPlayerOptions options);

    // Before every frame: reads the game as the last frame left it and queues this frame's
    // touches.
    void BeforeFrame() override;

    // Called as each game is finished, when the player leaves its end screen (before
    // onGameEnd gets its line). Faults go to onFault: the game stuck, a fitting shape not cut,
    // a cube not under its own screen point.
    std::function<void(const GameRecord&)> onGame;

    int gamesPlayed() const override { return gamesPlayed_; }
    int faults() const override { return driver_.faults(); }
    long framesSeen() const { return driver_.frames(); }

private:
    void OnSceneLoaded(eng::Scene& scene) override;
    enum class Gesture { None, Trace, Tap, PowerTap };
    struct Candidate {
        int shape = 0;
        int first = 0;  // into cells_
        int count = 0;
        float value = 0;
    };

    bool Bind();
    void Observe();
    void Decide();
    void CheckTraceStep();
    void AfterGesture();
    void Fault(const std::string& what);
    std::string BoardPicture() const;
    std::string TraceDescription() const;
    void FinishGame();
    void StartRecord();

    bool Tap(std::string_view controlName);
    bool TapObject(eng::SceneObject& obj);
    bool PlanTrace();
    bool BoardAtRest();
    bool PlanPowerTap();
    void Score(Candidate& c) const;
    bool CubePoint(int column, int row, eng::Vec2& out);
    AutoMode ModeOfNextGame() const;
    bool InRisingGame() const;

    eng::Engine& engine_;
    AutoPlayerOptions options_;
    gesture::Driver driver_;
    eng::Random rng_;
    bool rebind_ = true;
    BoardManager* bm_ = nullptr;
    ShapeChecker* sc_ = nullptr;
    // Panels that can cover the game (prompts, service screens), looked up once per scene.
    std::array<eng::SceneObject*, 8> prompts_{};

    // The gesture the driver plays.
    Gesture gesture_ = Gesture::None;
    bool gestureClean_ = true;  // tracing stayed allowed all through
    int traceSize_ = 0;
    int traceBase_ = 0;                 // cubes in the board's trace list before it began
    const BlockParent* traceShape_ = nullptr;
    std::array<ShapeRules::Fit, 8> traceCells_{};
    Gesture checking_ = Gesture::None;  // finished last frame: its result is to be read

    // Scratch for choosing a move, kept between frames so that choosing allocates nothing.
    ShapeRules::FitGrid grid_;
    std::vector<ShapeRules::Fit> walk_;
    std::vector<ShapeRules::Fit> cells_;
    std::vector<Candidate> candidates_;

    // The game in progress.
    GameRecord current_;
    bool recorded_ = false;  // its end has been reported; the next game has not begun
    bool endDecided_ = false;
    int lastUpCount_ = 0;
    bool nothingFitsReported_ = false;
    int gamesPlayed_ = 0;
};

}  // namespace stackrise
