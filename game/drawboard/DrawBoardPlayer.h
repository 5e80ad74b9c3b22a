// A player for the drawing board that needs no person: before each frame it looks at the board
// and queues the touches a person would make, through the same input path (presses, slides and
// releases at the tiles' screen points, taps on controls). On "DrawBoard" it draws a random
// stroke over free tiles, drags the held shape to a place the board takes and drops it, and
// ends the round when it fits nowhere; on the drawing-only board it draws strokes. After a few
// shapes (or strokes) it may cut the scattered cubes and taps Restart: a game here is one board
// from its load to its Restart (or PLAY AGAIN after the round's end).
#pragma once
#include <cstdint>
#include <functional>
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

class DrawCubeManager;
class DrawTile;

namespace drawboard {

struct PlayerOptions {
    std::uint64_t seed = 1;
    int thinkFrames = 0;       // frames it looks at the board after each gesture
    int shapesPerGame = 8;     // shapes placed (or strokes drawn) before Restart
    int longestStroke = 5;     // tiles in one stroke, at most
    float cutChance = 0.5f;    // CutCubes once in a game, before its Restart
    long stallFrames = 900;    // frames with nothing to do before the board is called stuck
};

// One finished board.
struct GameRecord {
    int number = 0;     // from 1
    std::string mode;   // "place" or "draw"
    int shapes = 0;     // placed shapes, or strokes on the drawing-only board
    int cubes = 0;      // cubes they hold
    int score = 0;
    long frames = 0;
    int objects = 0;    // scene objects just before the Restart
};
// "game=2 mode=place shapes=8 cubes=21 score=61 frames=190 objects=130"
std::string FormatGameLine(const GameRecord& game);

class DrawBoardPlayer : public eng::Player {
public:
    DrawBoardPlayer(eng::Engine& engine, PlayerOptions options);

    void BeforeFrame() override;
    int gamesPlayed() const override { return gamesPlayed_; }
    int faults() const override { return driver_.faults(); }

private:
    void OnSceneLoaded(eng::Scene& scene) override;
    enum class Gesture { None, Stroke, Drop, Cut, EndRound, Restart };

    bool Bind();
    void Decide();
    void Check();
    void Fault(const std::string& what);
    bool PlanStroke();
    bool PlanDrop();
    bool PlanTap(std::string_view control, Gesture gesture);
    void EndGame(std::string_view control);
    bool Point(const eng::SceneObject& obj, eng::Vec2& out) const;
    DrawTile* TileAt(int column, int row) const;
    int HeldCubes() const;

    eng::Engine& engine_;
    PlayerOptions options_;
    gesture::Driver driver_;
    eng::Random rng_;
    bool rebind_ = true;
    DrawCubeManager* dcm_ = nullptr;
    std::vector<DrawTile*> tiles_;  // column by column within each row, as the board lists them

    Gesture gesture_ = Gesture::None;  // the one the driver plays, until it is checked
    std::vector<eng::Vec2> stroke_;  // board cells of the stroke being drawn or held
    int heldBefore_ = 0;
    int scoreBefore_ = 0;
    std::size_t placedBefore_ = 0;
    bool cutDone_ = false;

    GameRecord current_;
    int gamesPlayed_ = 0;
};

}  // namespace drawboard
