/*
 * Turns touches into shapes of cubes that are drawn, dragged and dropped on the board. A touch
 * sets drawin, and tiles hand their cubes to AddCube, which parents them to the holder CubeDrawed.
 * Lifting the finger swaps drawin for draggin, so the next touch moves that holder through
 * FollowTouch and its release runs PlaceShape. Placing scores the shape, frees the tiles, leaves
 * the old holder to CubeFit and makes a new one for the next stroke.
 */
#include "game/drawboard/DrawCubeManager.h"

#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/drawboard/DrawRules.h"
#include "game/drawboard/DrawTile.h"

namespace {
constexpr float kRayLength = 100.0f;
}

void DrawCubeManager::Start() {
    // A tile may have handed in a cube before this start ran, making the holder already.
    if (!CubeDrawed) GenerateCubeP();
    floorMask = DrawRules::LayerMask("Floor");
    wallMask = DrawRules::LayerMask("Wall");
    StartRand();
    ShowScore();
}

void DrawCubeManager::GenerateCubeP() {
    if (!EmptyCubeParent) return;
    CubeDrawed = scene().Instantiate(EmptyCubeParent);
    CubeDrawed->transform.SetPosition(transform().localPosition);
    CubeDrawed->transform.SetRotation(eng::Quat(1, 0, 0, 0));
}

void DrawCubeManager::StartRand() {
    const std::vector<int> picks =
        DrawRules::ScatterPicks(random(), static_cast<int>(Tiles.size()), static_cast<int>(CubesOnBoard.size()));
    if (picks.size() < CubesOnBoard.size())
        eng::Log::Warning("DrawBoard: " + std::to_string(CubesOnBoard.size()) + " initial cubes but only " +
                          std::to_string(Tiles.size()) + " free tiles; " +
                          std::to_string(CubesOnBoard.size() - picks.size()) + " stay off the board");
    // Each pick indexes the list as it stands after the earlier tiles were erased, so placing and
    // erasing must go in the same order. With tiles A, B, C and picks 1, 1 the first cube takes B
    // and the second takes C.
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const auto idx = static_cast<std::size_t>(picks[i]);
        const eng::Vec3 at = Tiles[idx]->localPosition;
        eng::SceneObject* cube = CubesOnBoard[i];
        cube->transform.SetPosition(eng::Vec3(at.x, 0.0f, at.z));
        cube->SetActive(true);
        Tiles.erase(Tiles.begin() + static_cast<std::ptrdiff_t>(idx));
    }
}

void DrawCubeManager::Update() {
    const eng::Input& in = engine().input();
    // A touch that began on a control belongs to the control: the board never reads it.
    const bool mine = !in.PointerBeganOnControl();
    const bool held = mine && in.PointerHeld();
    const bool wentDown = mine && in.PointerWentDown();
    const bool wentUp = mine && in.PointerWentUp();

    // Drawing only: this returns before any release is handled, so drawin stays set after the
    // finger lifts until CutCubes clears it.
    if (blockCut) {
        if (held && !drawin) drawin = true;
        return;
    }
    if (draggin) {
        if (held) FollowTouch(in.PointerPosition());
        if (wentUp) PlaceShape();
    } else if (wentDown) {
        drawin = true;
    }
    // Kept apart from the branches above so that a touch that goes down and up within one frame
    // still ends in a held shape.
    if (wentUp && drawin) {
        drawin = false;
        draggin = true;
    }
}

void DrawCubeManager::FollowTouch(eng::Vec2 pixel) {
    eng::Camera* cam = eng::Camera::Main(scene());
    auto* world = scene().FindSystem<eng::PhysicsWorld>();
    if (!cam || !world || !CubeDrawed) return;
    const eng::Input& in = engine().input();
    const eng::Ray ray = cam->ScreenPointToRay(
        pixel, eng::Vec2(static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight)));
    // Floor and wall are cast separately, floor first, so a tile under the touch wins even if a
    // wall is nearer to the camera. A floor hit snaps to the tile, a wall hit follows the exact
    // point.
    if (auto floor = world->Raycast(ray, kRayLength, floorMask)) {
        DragPos = DrawRules::TileDragPos(floor->object->transform.localPosition);
    } else if (auto wall = world->Raycast(ray, kRayLength, wallMask)) {
        DragPos = DrawRules::WallDragPos(wall->point);
    } else {
        return;  // off the board and the walls: the shape stays where it was
    }
    CubeDrawed->transform.SetPosition(DragPos);
}

void DrawCubeManager::PlaceShape() {
    ScoreAdd = 0;
    draggin = false;
    // Set before the routine starts, because CubeFit compares its holder with OldCubeDrawed to
    // decide whether to report into yy.
    OldCubeDrawed = CubeDrawed;
    if (OldCubeDrawed) StartRoutine("CubeFit", CubeFit(OldCubeDrawed));
    if (OldCubeDrawed) {
        std::vector<eng::MeshRenderer*> meshes;
        for (eng::SceneObject* cube : OldCubeDrawed->children()) {
            meshes.clear();
            cube->GetComponentsInChildren<eng::MeshRenderer>(meshes, true);
            for (eng::MeshRenderer* m : meshes) m->color = mat;
            CubesOnBoard.push_back(cube);
        }
        const int cubes = static_cast<int>(OldCubeDrawed->children().size());
        const DrawRules::Placement p = DrawRules::Place(Score, cubes);
        Score = p.Score;
        ScoreAdd = p.ScoreAdd;
        if (cubes > 0 && placeSound) placeSound->Play();
    }
    ShowScore();
    // Only direct children of the board are freed; a tile nested deeper would keep drawed set and
    // give no cube to later shapes.
    for (eng::SceneObject* child : gameObject().children())
        if (auto* tile = child->GetComponent<DrawTile>()) tile->drawed = false;
    GenerateCubeP();
}

eng::Routine DrawCubeManager::CubeFit(eng::SceneObject* holder) {
    ++sinking_;
    float offset = 0;
    while (offset > DrawRules::kSinkUntil) {
        offset -= DrawRules::kSinkSpeed * DeltaTime();
        const eng::Vec3 p = holder->transform.position();
        holder->transform.SetPosition(eng::Vec3(p.x, offset, p.z));
        if (holder == OldCubeDrawed) yy = offset;
        co_await eng::NextFrame();
    }
    // The last step can fall past the limit by part of a frame, so the resting height is written
    // exactly. With 0.15 s frames the offset goes -0.375, -0.75, -1.125 and the holder then rests
    // at -1.
    const eng::Vec3 p = holder->transform.position();
    holder->transform.SetPosition(eng::Vec3(p.x, DrawRules::kSunkY, p.z));
    if (holder == OldCubeDrawed) yy = 0;
    --sinking_;
}

void DrawCubeManager::AddCube(eng::SceneObject* cubeReceived) {
    if (!cubeReceived) return;
    if (!CubeDrawed) GenerateCubeP();
    if (!CubeDrawed) return;
    cubeReceived->SetParent(CubeDrawed, true);
    if (drawSound) drawSound->Play();
}

void DrawCubeManager::DrawDone() { draggin = true; }

void DrawCubeManager::CutCubes() {
    drawin = false;
    // The sound needs at least one listed cube that was still on, so cutting an empty list stays
    // silent.
    bool cut = false;
    for (eng::SceneObject* o : CubesToCut) {
        if (!o) continue;
        cut = cut || o->activeSelf();
        o->SetActive(false);
    }
    CubesToCut.clear();
    if (cut && cutSound) cutSound->Play();
}

void DrawCubeManager::Restart() { engine().LoadScene(engine().activeSceneName()); }

void DrawCubeManager::ShowScore() {
    if (scoreTxtt) scoreTxtt->text = std::to_string(Score);
}
