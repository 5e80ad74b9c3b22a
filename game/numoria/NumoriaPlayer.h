// A player for the number puzzle that needs no person: before each frame it looks at the board
// and queues the touches a player would make, through the same input path (presses, slides and
// releases at the screen points of cubes, taps on controls). It slides over a row of adjacent
// cubes that adds up to the target when there is one, else touches the cubes of a sum one by
// one, and when the board holds no sum it waits for the rise. It starts classic, endless, time
// and level games from the home menu (going out to the block puzzle and back when the menu is
// not up), takes the revive now and then and reports every game. It is the registered player
// of "Numoria"; its choices come from a source seeded by the run's seed.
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

namespace eng {
class Engine;
class Scene;
class SceneObject;
}  // namespace eng

class BoardManagerB;
class ShapeCheckerB;

namespace numoria {

enum class AutoMode { Mixed, Classic, Endless, Time, Level };
std::optional<AutoMode> ParseAutoMode(std::string_view name);
const char* AutoModeName(AutoMode mode);
// The modes a player can be asked for, the default first: "mixed" plays the four in turn.
inline constexpr std::array<const char*, 5> kAutoModes = {"mixed", "classic", "endless", "time", "level"};

// ---- the search (pure) ----
// One cube as the search sees it: where it stands and its number.
struct Cell {
    int column = 0;
    int row = 0;
    int number = 0;
};
// A path of side-by-side cubes, each once, whose numbers add up to target, tried from the
// cells in the order given (their neighbours in that order too). Empty when none is found
// within maxSteps extensions.
std::vector<int> FindSumPath(const std::vector<Cell>& cells, int target, int maxSteps = 4000);
// Any set of cells whose numbers add up to target, the earliest cells taken first. Empty when
// there is none.
std::vector<int> FindSumSet(const std::vector<Cell>& cells, int target);

// One finished game.
struct GameRecord {
    int number = 0;    // from 1
    std::string mode;  // "classic", "endless", "time" or "level"
    int score = 0;
    int cuts = 0;
    long frames = 0;
    std::string end;   // "top", "time-out" or "level-completed"
    bool revived = false;
};
// "game=3 mode=time score=88 cuts=9 frames=2890 end=time-out revived=0"
std::string FormatGameLine(const GameRecord& game);

struct PlayerOptions {
    AutoMode mode = AutoMode::Mixed;
    std::uint64_t seed = 1;
    float reviveChance = 0.5f;    // each time a revive is offered
    float dawdleChance = 0.08f;   // a time game's target left to run out
    float tapChance = 0.15f;      // a sum touched cube by cube although a slide would do
    int thinkFrames = 0;          // frames the player looks at the board after each cut
    long stallFrames = 1800;      // frames without a touch before the game is called stuck
};

class NumoriaPlayer : public eng::Player {
public:
    NumoriaPlayer(eng::Engine& engine, PlayerOptions options);

    void BeforeFrame() override;
    int gamesPlayed() const override { return gamesPlayed_; }
    int faults() const override { return driver_.faults(); }

    // Each finished game, before onGameEnd gets its line.
    std::function<void(const GameRecord&)> onGame;

private:
    void OnSceneLoaded(eng::Scene& scene) override;
    enum class Gesture { None, Select, Tap, Back };

    bool Bind();
    void Observe();
    void Decide();
    void DecideAway();
    void DecideEnd();
    void CheckSelectionStep();
    void AfterGesture();
    void Fault(const std::string& what);
    void StartRecord();
    void FinishGame();
    void StartGameFromHome();
    void Leave();

    bool Tap(std::string_view controlName);
    bool TapObject(eng::SceneObject& obj);
    bool PlanSelection();
    bool PlanDeselect();
    bool CubePoint(eng::SceneObject& cube, eng::Vec2& out);
    AutoMode NextMode() const;
    std::string RunningMode() const;
    std::string BoardPicture() const;

    eng::Engine& engine_;
    PlayerOptions options_;
    gesture::Driver driver_;
    eng::Random rng_;
    bool rebind_ = true;
    BoardManagerB* bm_ = nullptr;
    ShapeCheckerB* sc_ = nullptr;

    Gesture gesture_ = Gesture::None;  // the one the driver plays
    Gesture checking_ = Gesture::None;
    bool clean_ = true;  // the target and touch stayed as planned all through the selection
    int plannedGoal_ = 0;
    int plannedCubes_ = 0;

    std::vector<Cell> cells_;
    std::vector<eng::SceneObject*> cubes_;  // the objects of cells_

    GameRecord current_;
    bool recorded_ = true;     // the last game is reported; the next has not begun
    bool reviveDecided_ = false;
    bool dawdled_ = false;     // this target is left to run out
    int gamesPlayed_ = 0;
};

}  // namespace numoria
