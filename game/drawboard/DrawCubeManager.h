// The drawing board's controller, on the board object whose direct children are the floor
// tiles: a stroke over the tiles draws a shape of cubes into a holder, the next touch drags
// the held shape over the board and its release drops it, where it sinks in and scores. The
// tiles (DrawTile) hand it their cubes; the scene builder sets its scene values and binds the
// controls to CutCubes, EndRound and Restart. The held shape keeps the place under the finger
// where it was picked up, and a drop off the board or onto a taken tile is refused: the shape
// slides back and shakes. A round ends when the board is full or the player ends it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Routine.h"
#include "game/drawboard/DrawRules.h"

namespace eng {
class MeshRenderer;
class SceneObject;
class SoundSource;
class Text;
class Transform;
}  // namespace eng

class DrawCubeManager : public eng::Component {
public:
    // ---- scene values ----
    bool blockCut = false;                        // (scene) drawing only: nothing is held or placed
    eng::Color mat = eng::Color::Rgb255(255, 196, 60);  // (scene) the colour of placed cubes
    eng::ObjectTemplate EmptyCubeParent;          // (scene) the holder of one shape's cubes
    std::vector<eng::SceneObject*> CubesOnBoard;  // (scene) initial cubes; placed cubes join
    std::vector<eng::Transform*> Tiles;           // (scene) free tiles for the initial scatter
    eng::Text* scoreTxtt = nullptr;               // (scene)
    std::vector<eng::SceneObject*> CubesToCut;    // (scene) what CutCubes removes
    eng::SoundSource* drawSound = nullptr;        // (scene) a cube is drawn; may be null
    eng::SoundSource* placeSound = nullptr;       // (scene) a shape is dropped; may be null
    eng::SoundSource* cutSound = nullptr;         // (scene) CutCubes removed something; may be null
    eng::SoundSource* refuseSound = nullptr;      // (scene) a drop was refused; may be null
    eng::Color fitTint = eng::Color::Rgb255(96, 200, 120);   // (scene) tiles a held shape may drop on
    eng::Color refuseTint = eng::Color::Rgb255(220, 80, 80); // (scene) tiles of a drop that is refused
    std::function<void()> onRoundOver;            // (scene) the round has ended; the best is stored

    // ---- working state ----
    bool drawin = false;
    eng::SceneObject* CubeDrawed = nullptr;
    eng::SceneObject* OldCubeDrawed = nullptr;
    std::uint32_t floorMask = 0;
    std::uint32_t wallMask = 0;
    bool draggin = false;
    eng::Vec3 DragPos{0.0f};
    float yy = 0;  // the offset of the latest shape while it sinks; 0 when none is sinking
    int Score = 0;
    int ScoreAdd = 0;
    bool roundOver = false;
    int bestBefore = 0;  // the stored best when the round ended

    void Start() override;
    void Update() override;
    // It follows the touch; the fit tint only mirrors where the shape is held.
    bool Resting() const override { return true; }

    // The tiles: the cube joins the shape being drawn or held, staying where it stands.
    void AddCube(eng::SceneObject* cubeReceived);
    // Lowers one placed holder into the board; each sinking keeps its own holder and offset.
    eng::Routine CubeFit(eng::SceneObject* holder);

    // Controls.
    void DrawDone();
    void EndRound();
    void CutCubes();
    void Restart();

    // Parts of the start.
    void GenerateCubeP();
    void StartRand();

    // Shapes sinking right now.
    int sinking() const { return sinking_; }
    // The held shape is on its way back from a refused drop.
    bool returning() const { return returning_; }
    // The tiles the held shape covers where it is now, and those the board's cubes stand on.
    std::vector<DrawRules::Cell> HeldCells() const;
    std::vector<DrawRules::Cell> TakenCells() const;
    DrawRules::Drop DropHere() const;

private:
    struct TileLook {
        eng::MeshRenderer* mesh = nullptr;
        eng::Color base;
        DrawRules::Cell cell;
    };
    void Grip(eng::Vec2 pixel);
    std::optional<eng::Vec3> PointedTile(eng::Vec2 pixel) const;
    void FollowTouch(eng::Vec2 pixel);
    void PlaceShape();
    void Refuse();
    eng::Routine SlideBack(eng::SceneObject* holder, eng::Vec3 from);
    void ShowFit();
    void ShowScore();

    int sinking_ = 0;
    std::vector<TileLook> looks_;
    eng::Vec3 pickUp_{0.0f};  // where the held shape was when the finger took it
    eng::Vec3 grip_{0.0f};    // the shape's place relative to the tile under the finger
    bool gripped_ = false;    // grip_ is known for the touch in progress
    bool returning_ = false;
};
