// The drawing board's controller, on the board object whose direct children are the floor
// tiles: a stroke over the tiles draws a shape of cubes into a holder, the next touch drags
// the held shape over the board and its release drops it, where it sinks in and scores. The
// tiles (DrawTile) hand it their cubes; the scene builder sets its scene values and binds the
// controls to DrawDone, CutCubes and Restart.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Routine.h"

namespace eng {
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

    void Start() override;
    void Update() override;

    // The tiles: the cube joins the shape being drawn or held, staying where it stands.
    void AddCube(eng::SceneObject* cubeReceived);
    // Lowers one placed holder into the board; each sinking keeps its own holder and offset.
    eng::Routine CubeFit(eng::SceneObject* holder);

    // Controls.
    void DrawDone();
    void CutCubes();
    void Restart();

    // Parts of the start.
    void GenerateCubeP();
    void StartRand();

    // Shapes sinking right now.
    int sinking() const { return sinking_; }

private:
    void FollowTouch(eng::Vec2 pixel);
    void PlaceShape();
    void ShowScore();

    int sinking_ = 0;
};
