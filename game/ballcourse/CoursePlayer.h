// A player for the ball-launch course that needs no person. Before each frame it reads the
// course ahead of the launcher and queues the touches a person would make: it holds a finger
// down to fire, drags it sideways toward the lane it picks (and down, to hold the launcher
// back while its balls clear a target), and taps the panel controls when a level ends: the
// next level after a finish, a retry after a crash, a skip when a level keeps beating it and
// five diamonds are owned. A game is one attempt at a level, from its load to its end panel.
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
class Collider;
class Engine;
class Scene;
class SceneObject;
}  // namespace eng

namespace ballcourse {

class BallLauncher;
class GameManager;
class PingPongMove;

// ---- the lane chooser (pure) ----

enum class AheadKind : std::uint8_t {
    Target,   // crashes the launcher; balls knock it off the road
    Black,    // crashes the launcher; stops balls
    Blue,     // harmless to the launcher; stops balls
    Diamond,  // collected on touch
};

// A piece of the course as the chooser sees it: its extent across the road while the launcher
// passes it and along it, the latter measured from the launcher's centre (negative: behind
// it). A piece that moves across also says all it may sweep (reach); one that stands still
// leaves that empty.
struct AheadPiece {
    float minX = 0, maxX = 0;
    float nearZ = 0, farZ = 0;
    AheadKind kind = AheadKind::Black;
    float reachMin = 0, reachMax = 0;
};

struct LaneOptions {
    float halfWidth = 0.45f;     // the launcher's, across
    float halfDepth = 0.5f;      // the launcher's, along
    float margin = 0.2f;         // kept clear on each side
    float ballRadius = 0.25f;
    float sideLimit = 3.95f;
    float forwardSpeed = 7;      // units a second the launcher runs
    float steerSpeed = 9;        // units a second the player drags it sideways
    float shotDistance = 3.5f;   // a target nearer than this gap is not knocked away in time
    float holdDistance = 5;      // hold back while a target in the lane is this near
    float horizon = 26;          // pieces further ahead are not looked at
    float step = 0.05f;          // between two lanes tried
    float lean = 0;              // cost a unit toward +x: the player's own leaning to one side
};

struct Lane {
    float x = 0;        // where to steer
    bool hold = false;  // hold the launcher back: balls are still clearing its lane
    float cost = 0;     // how bad the lane is; a wall or a standing target at the launcher's nose costs 100
};

// The lane to steer to: clear of black walls and of targets the balls cannot knock away in
// time (those behind a blocker, beside the ball's line or too near), along the way there as
// well as in it, the emptiest ahead, out of a mover's sweep where it can and else timed past
// it, preferring targets that can be shot to blocked ones and drifting toward diamonds; of
// equal lanes the nearest.
Lane ChooseLane(float launcherX, const std::vector<AheadPiece>& ahead, const LaneOptions& options = {});

// ---- the player ----

// One attempt at a level.
struct GameRecord {
    int number = 0;      // from 1
    int level = 0;       // 0-based, as the game counts
    std::string result;  // "finish", "crash" or "stuck"
    int diamonds = 0;    // collected in this attempt
    long frames = 0;     // from the scene's load to its end panel
};
// "game=3 level=2 result=finish diamonds=1 frames=640"
std::string FormatGameLine(const GameRecord& game);

struct CoursePlayerOptions {
    std::uint64_t seed = 1;
    float leaning = 0.08f;        // each attempt leans up to this much to one side, so a retry differs
    int thinkFrames = 0;          // frames it looks at an end panel before tapping
    long levelFrames = 30 * 120;  // an attempt neither finished nor crashed by then is stuck
    int skipAfterCrashes = 3;     // crashes on one level before a skip, when it can be paid
    int reloadFrames = 10;        // frames a panel control has to bring the new scene
    LaneOptions lanes;
};

class CoursePlayer : public eng::Player {
public:
    CoursePlayer(eng::Engine& engine, CoursePlayerOptions options);

    void BeforeFrame() override;
    int gamesPlayed() const override { return gamesPlayed_; }
    int faults() const override { return driver_.faults(); }

    // Each finished attempt, before onGameEnd gets its line.
    std::function<void(const GameRecord&)> onGame;

private:
    void OnSceneLoaded(eng::Scene& scene) override;
    enum class Phase { Binding, Playing, Ending, Tapped, Stuck };
    struct Piece {
        eng::SceneObject* obj = nullptr;
        const eng::Collider* collider = nullptr;
        AheadKind kind = AheadKind::Black;
        bool spins = false;  // turns about the course's axis: any angle may come round
        const PingPongMove* mover = nullptr;  // sideways between two ends, when it moves so
        float lastX = 0;     // centre across the road last frame, for its speed
        bool seen = false;
    };

    bool Bind();
    void ScanPieces();
    void GatherAhead(float launcherZ);
    bool Measure(Piece& piece, AheadPiece& out, float launcherZ) const;
    void Steer();
    void CheckLauncher();
    void EndAttempt(const char* result);
    void TapEndControl();
    void Fault(const std::string& what);
    void Lift();
    bool PanelShown(const eng::SceneObject* panel) const;

    eng::Engine& engine_;
    CoursePlayerOptions options_;
    gesture::Driver driver_;  // the steering finger and the panel taps
    eng::Random rng_;

    Phase phase_ = Phase::Binding;
    GameManager* gm_ = nullptr;
    BallLauncher* launcher_ = nullptr;
    eng::SceneObject* launcherObj_ = nullptr;
    std::vector<Piece> pieces_;
    std::uint64_t piecesVersion_ = 0;  // the scene's structure they were read from
    std::vector<AheadPiece> ahead_;

    bool expectX_ = false;
    float expectedX_ = 0;

    GameRecord current_;
    bool counted_ = false;     // the attempt has had its line
    int startDiamonds_ = 0;
    const char* result_ = "";  // of the attempt that is ending
    long framesHere_ = 0;      // since the scene's load
    std::string tapped_;     // the control pressed, until the new scene comes
    int tappedFrames_ = 0;
    // What the control pressed should bring: the level and the diamonds owned (-1: any).
    int expectLevel_ = -1;
    int expectDiamonds_ = -1;
    int crashLevel_ = -1;    // the level the crashes below were on
    int crashesHere_ = 0;

    int gamesPlayed_ = 0;
};

// The player of "BallCourse", its one mode "play".
void RegisterCoursePlayer(eng::Engine& engine);

}  // namespace ballcourse
