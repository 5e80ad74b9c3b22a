/*
 * Gives the board one cube when a touch goes down on the tile or slides onto it mid-stroke; drawed
 * blocks a second one until the controller's PlaceShape clears it.
 */
#include "game/drawboard/DrawTile.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/drawboard/DrawCubeManager.h"

void DrawTile::Start() {
    for (eng::SceneObject* o = &gameObject(); o && !dcm; o = o->parent()) dcm = o->GetComponent<DrawCubeManager>();
}

void DrawTile::OnPointerDown() { Spawn(); }

void DrawTile::OnPointerEnter() {
    // Dragging a held shape normally leaves drawin false, so sliding across tiles then adds no
    // cubes.
    if (dcm && dcm->drawin) Spawn();
}

void DrawTile::Spawn() {
    // Before its start the tile knows no board to hand a cube to.
    if (!dcm || drawed || !cubePref) return;
    drawed = true;
    Dcube = scene().Instantiate(cubePref);
    Dcube->transform.SetPosition(transform().position());
    Dcube->transform.SetRotation(eng::Quat(1, 0, 0, 0));
    dcm->AddCube(Dcube);
}
