// The pieces the course's levels and chunks are made of, as the content files describe them
// once checked, and the builders that turn them into scene objects. Positions are in the
// frame of the level or chunk that holds the piece; heights are already measured from that
// frame's floor (a black chunk stands one unit above the road).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"

namespace eng {
class Content;
class Scene;
class SceneObject;
}  // namespace eng

namespace ballcourse {

enum class PieceKind { Target, Black, Blue, Counter, Ramp, Spinner, Trap, Door, Diamond, Finish };

enum class MoveMode { None, Glide, Slide, SlideY, Path };

struct PieceMove {
    MoveMode mode = MoveMode::None;
    std::string id;           // what traps call it by
    float from = 0, to = 0;   // the ends: x for glide and slide, centre height for slideY
    std::vector<eng::Vec3> path;  // path waypoints, in the holder's frame
    bool moving = false;      // moves from the start, without a trap
};

struct Piece {
    PieceKind kind = PieceKind::Target;
    std::string name;
    eng::Vec3 at{0.0f};    // centre (a counter, a diamond, a door: its foot on the floor)
    eng::Vec3 size{1.0f};  // spinner: arm length, thickness, depth
    float turn = 0;        // degrees about y
    float mass = 0;        // targets
    PieceMove move;
    std::vector<std::string> movers;  // a trap's movers, by id
    float gap = 0;                    // a door's opening, centred on at.x
    float trapFrom = 0, trapTo = 0;   // a door's trap, in z
};

// One level or chunk: a root object named after it, holding its pieces.
struct CourseEntry {
    std::string name;
    std::vector<Piece> pieces;
};

inline constexpr float kTargetMass = 0.15f;
inline constexpr float kDoorHeight = 1.2f;
inline constexpr float kDoorWall = 0.5f;  // the wall's thickness
// A counting target at its largest goal: what it takes of the road.
inline constexpr float kCounterWidth = 1.2f, kCounterHeight = 0.6f, kCounterDepth = 0.4f;
inline constexpr float kCounterLargest = 1.25f;
// The flat finish line's trigger, tall enough for the launcher to run into.
inline constexpr float kFinishReach = 2.4f;

// Where a door's panel stands when open, beside its gap over the wider wall.
float DoorOpenX(float gapX, float gap);
float DoorPanelWidth(float gap);

// The template of a level or chunk.
eng::ObjectTemplate EntryTemplate(std::shared_ptr<const CourseEntry> entry);
// The template whose root is one piece itself (the finish line, the diamond).
eng::ObjectTemplate PieceTemplate(std::shared_ptr<const Piece> piece);

// The counting targets' bar pictures: a fill, and a frame marked for each goal.
void AddCountingBarPictures(eng::Content& content);

}  // namespace ballcourse
