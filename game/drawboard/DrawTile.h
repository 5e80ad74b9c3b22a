// One floor tile of the drawing board, a direct child of the board object with a collider on
// the "Floor" layer: a touch that goes down on it, or slides onto it while a stroke is being
// drawn, spawns its cube and hands it to the board's DrawCubeManager. A tile gives one cube
// per shape; the board frees it again when the shape is placed.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/ObjectTemplate.h"

namespace eng {
class SceneObject;
}
class DrawCubeManager;

class DrawTile : public eng::Component {
public:
    eng::ObjectTemplate cubePref;        // (scene) the cube the tile spawns
    bool drawed = false;                 // holds a cube of the current shape
    DrawCubeManager* dcm = nullptr;      // found on the tile or its nearest ancestor at start
    eng::SceneObject* Dcube = nullptr;   // the cube it spawned last

    void Start() override;
    void OnPointerDown() override;
    void OnPointerEnter() override;

private:
    void Spawn();
};
