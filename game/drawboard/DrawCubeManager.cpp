/*
 * Turns presses, holds and releases into a stroke that gathers cubes in a holder, then a drag of
 * that holder, then a drop. drawin and draggin carry this phase from one frame to the next.
 * DrawRules judges the fit and the score from board cells: a refused drop leaves the same holder
 * in hand, while an accepted one adds its cubes to CubesOnBoard and brings out an empty holder.
 * Routines move the holders over several frames, and returning_ keeps the drag off a holder that
 * is sliding back. Once roundOver is set, Update does nothing more.
 */
#include "game/drawboard/DrawCubeManager.h"

#include <algorithm>
#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/drawboard/DrawBoardKeys.h"
#include "game/drawboard/DrawBoardScene.h"
#include "game/drawboard/DrawRules.h"
#include "game/drawboard/DrawTile.h"

namespace {
// Floor tiles and walls farther than this along the pointer's ray are not found.
constexpr float kRayLength = 100.0f;
}

void DrawCubeManager::Start() {
    // A tile may have handed in a cube before this start ran, making the holder already.
    if (!CubeDrawed) GenerateCubeP();
    floorMask = DrawRules::LayerMask("Floor");
    wallMask = DrawRules::LayerMask("Wall");
    StartRand();
    ShowScore();
    // Each tile's own colours are recorded before any tint is laid on them; ShowFit needs them to
    // put a tile back once the shape has moved on.
    for (eng::SceneObject* child : gameObject().children()) {
        if (!child->GetComponent<DrawTile>()) continue;
        std::vector<eng::MeshRenderer*> meshes;
        child->GetComponentsInChildren<eng::MeshRenderer>(meshes, true);
        for (eng::MeshRenderer* m : meshes)
            looks_.push_back({m, m->color, DrawRules::CellAt(child->transform.localPosition)});
    }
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
    // The picks must be applied in order, since each one counts into a list already shortened by
    // the erases before it: picks 3 and 3 take the tiles first listed at 3 and 4. Erasing also
    // keeps two cubes off one tile.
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
    if (roundOver) return;
    const eng::Input& in = engine().input();
    // A touch that began on a control belongs to the control: the board never reads it.
    const bool mine = !in.PointerBeganOnControl();
    const bool held = mine && in.PointerHeld();
    const bool wentDown = mine && in.PointerWentDown();
    const bool wentUp = mine && in.PointerWentUp();

    // Drawing only: the stroke never turns into a drag here, and drawin stays set until CutCubes
    // clears it.
    if (blockCut) {
        if (held && !drawin) drawin = true;
        return;
    }
    if (draggin) {
        // On the frame of a press the grip is taken before the shape follows, so the shape does
        // not jump to the finger.
        if (wentDown) Grip(in.PointerPosition());
        if (held) FollowTouch(in.PointerPosition());
        if (wentUp) PlaceShape();
    } else if (wentDown) {
        drawin = true;
    }
    // Tested after the drag branch, so the release that ends a stroke only readies the drag; the
    // shape is dropped by the release of the next touch.
    if (wentUp && drawin) {
        drawin = false;
        draggin = true;
    }
    ShowFit();
}

std::optional<eng::Vec3> DrawCubeManager::PointedTile(eng::Vec2 pixel) const {
    eng::Camera* cam = eng::Camera::Main(scene());
    auto* world = scene().FindSystem<eng::PhysicsWorld>();
    if (!cam || !world) return std::nullopt;
    const eng::Input& in = engine().input();
    const eng::Ray ray = cam->ScreenPointToRay(
        pixel, eng::Vec2(static_cast<float>(in.screenWidth), static_cast<float>(in.screenHeight)));
    // The floor is asked first, so a wall counts only where the ray meets no tile. A wall hit
    // still gives a cell, which lets the shape be dragged past the edge and refused there.
    if (auto floor = world->Raycast(ray, kRayLength, floorMask))
        return DrawRules::TileDragPos(floor->object->transform.localPosition);
    if (auto wall = world->Raycast(ray, kRayLength, wallMask)) return DrawRules::WallDragPos(wall->point);
    return std::nullopt;
}

void DrawCubeManager::Grip(eng::Vec2 pixel) {
    if (!CubeDrawed) return;
    // A press during the way back cuts it short. SlideBack clears returning_ only at its own end,
    // so once stopped the flag must be cleared here, and the shape is set where the slide would
    // have left it.
    if (returning_) {
        StopRoutine("SlideBack");
        returning_ = false;
        CubeDrawed->transform.SetPosition(pickUp_);
    }
    pickUp_ = CubeDrawed->transform.position();
    gripped_ = false;
    if (auto tile = PointedTile(pixel)) {
        // With the holder at (0, 0, 0) and the press on tile (2, 3), grip_ is (-2, 0, -3); sliding
        // the finger to tile (3, 3) then puts the holder at (1, 0, 0).
        grip_ = pickUp_ - *tile;
        gripped_ = true;
    }
}

void DrawCubeManager::FollowTouch(eng::Vec2 pixel) {
    if (!CubeDrawed || returning_) return;
    const std::optional<eng::Vec3> tile = PointedTile(pixel);
    if (!tile) return;  // off the board and the walls: the shape stays where it was
    if (!gripped_) {
        // Held without a press on the board (DrawDone mid-stroke): take it where the finger is now.
        pickUp_ = CubeDrawed->transform.position();
        grip_ = pickUp_ - *tile;
        gripped_ = true;
    }
    DragPos = *tile + grip_;
    CubeDrawed->transform.SetPosition(DragPos);
}

std::vector<DrawRules::Cell> DrawCubeManager::HeldCells() const {
    std::vector<DrawRules::Cell> cells;
    if (CubeDrawed)
        for (eng::SceneObject* cube : CubeDrawed->children()) cells.push_back(DrawRules::CellAt(cube->transform.position()));
    return cells;
}

// Cubes that are switched off take no tile. Only x and z count, so a shape that is still sinking
// already blocks its tiles.
std::vector<DrawRules::Cell> DrawCubeManager::TakenCells() const {
    std::vector<DrawRules::Cell> cells;
    for (eng::SceneObject* cube : CubesOnBoard)
        if (cube && cube->activeInHierarchy()) cells.push_back(DrawRules::CellAt(cube->transform.position()));
    return cells;
}

// The held cubes join CubesOnBoard only in PlaceShape, after this check, so a shape does not
// collide with itself.
DrawRules::Drop DrawCubeManager::DropHere() const {
    return DrawRules::CheckDrop(HeldCells(), TakenCells(), drawboard::kColumns, drawboard::kRows);
}

void DrawCubeManager::ShowFit() {
    if (looks_.empty()) return;
    // Left empty when no shape is being dragged or it is sliding back, so every tile then returns
    // to its base colour.
    std::vector<DrawRules::Cell> covered;
    eng::Color tint = fitTint;
    if (draggin && !returning_ && CubeDrawed) {
        covered = HeldCells();
        if (DropHere() != DrawRules::Drop::Fits) tint = refuseTint;
    }
    for (TileLook& t : looks_) {
        const bool under = std::find(covered.begin(), covered.end(), t.cell) != covered.end();
        const eng::Color want = under ? tint : t.base;
        if (!(t.mesh->color == want)) t.mesh->color = want;  // an unchanged frame stays undrawn
    }
}

void DrawCubeManager::PlaceShape() {
    // A refusal leaves draggin set and the holder in place, so the next press picks up the same
    // shape.
    if (CubeDrawed && DropHere() != DrawRules::Drop::Fits) {
        Refuse();
        return;
    }
    gripped_ = false;
    ScoreAdd = 0;
    draggin = false;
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
        // Points grow with each cube: a shape of 3 adds 1 + 2 + 3 = 6 to Score and leaves ScoreAdd
        // at 3.
        const DrawRules::Placement p = DrawRules::Place(Score, cubes);
        Score = p.Score;
        ScoreAdd = p.ScoreAdd;
        if (cubes > 0 && placeSound) placeSound->Play();
    }
    ShowScore();
    for (eng::SceneObject* child : gameObject().children())
        if (auto* tile = child->GetComponent<DrawTile>()) tile->drawed = false;
    // Comes after OldCubeDrawed has taken the placed holder, because this call overwrites
    // CubeDrawed.
    GenerateCubeP();
    const std::vector<DrawRules::Cell> taken = TakenCells();
    // Counts covered cells rather than cubes, so cubes sharing a tile cannot end the round early;
    // all 48 cells must be taken.
    int covered = 0;
    for (int r = 0; r < drawboard::kRows; ++r)
        for (int c = 0; c < drawboard::kColumns; ++c)
            covered += std::find(taken.begin(), taken.end(), DrawRules::Cell{c, r}) != taken.end() ? 1 : 0;
    if (covered == drawboard::kColumns * drawboard::kRows) EndRound();
}

void DrawCubeManager::Refuse() {
    // The shape stays held: the player tries again from where it was picked up.
    const eng::Vec3 from = CubeDrawed->transform.position();
    // Without a grip the shape was not moved by this touch, so it goes back to where it already is
    // and only the shake shows.
    if (!gripped_) pickUp_ = from;
    gripped_ = false;
    returning_ = true;
    StartRoutine("SlideBack", SlideBack(CubeDrawed, from));
    if (refuseSound) refuseSound->Play();
}

eng::Routine DrawCubeManager::SlideBack(eng::SceneObject* holder, eng::Vec3 from) {
    const eng::Vec3 to = pickUp_;
    for (float t = 0; t < DrawRules::kReturnSeconds;) {
        t += DeltaTime();
        // Capped at 1 so that a long frame cannot carry the shape past its pick-up place. Halfway
        // through the 0.15 s, a shape dropped 4 units away is 2 units from home.
        const float u = std::min(1.0f, t / DrawRules::kReturnSeconds);
        holder->transform.SetPosition(from + (to - from) * u);
        co_await eng::NextFrame();
    }
    for (float t = 0; t < DrawRules::kShakeSeconds;) {
        t += DeltaTime();
        holder->transform.SetPosition(to + eng::Vec3(DrawRules::ShakeOffset(t), 0, 0));
        co_await eng::NextFrame();
    }
    holder->transform.SetPosition(to);
    returning_ = false;
}

eng::Routine DrawCubeManager::CubeFit(eng::SceneObject* holder) {
    ++sinking_;
    // The offset is written as the holder's height itself, not added to the height it had, while x
    // and z are kept as they are.
    float offset = 0;
    while (offset > DrawRules::kSinkUntil) {
        offset -= DrawRules::kSinkSpeed * DeltaTime();
        const eng::Vec3 p = holder->transform.position();
        holder->transform.SetPosition(eng::Vec3(p.x, offset, p.z));
        // Only the latest shape reports through yy; an earlier one still sinking would otherwise
        // overwrite it.
        if (holder == OldCubeDrawed) yy = offset;
        co_await eng::NextFrame();
    }
    // A slow frame can overshoot: two frames of 0.3 s reach -1.5. The last step brings every
    // holder to the same resting height.
    const eng::Vec3 p = holder->transform.position();
    holder->transform.SetPosition(eng::Vec3(p.x, DrawRules::kSunkY, p.z));
    if (holder == OldCubeDrawed) yy = 0;
    --sinking_;
}

void DrawCubeManager::AddCube(eng::SceneObject* cubeReceived) {
    if (!cubeReceived) return;
    // A tile may call this before Start has made the holder. If none can be made, the cube is left
    // without a parent and no sound plays.
    if (!CubeDrawed) GenerateCubeP();
    if (!CubeDrawed) return;
    cubeReceived->SetParent(CubeDrawed, true);
    if (drawSound) drawSound->Play();
}

// Starts the drag without waiting for the stroke's release; FollowTouch takes the grip if the
// finger is still down.
void DrawCubeManager::DrawDone() { draggin = true; }

void DrawCubeManager::EndRound() {
    if (roundOver || blockCut) return;
    roundOver = true;
    drawin = false;
    draggin = false;
    // Called with draggin already cleared, so no tile counts as covered. Update stops at roundOver
    // from now on and would not remove the tint.
    ShowFit();
    for (TileLook& t : looks_) t.mesh->color = t.base;
    // The old best is read before RaiseInt may replace it, and both are done before onRoundOver,
    // which can then compare Score with bestBefore.
    bestBefore = prefs().GetInt(PrefKeys::HighScoreD);
    prefs().RaiseInt(PrefKeys::HighScoreD, Score);
    if (onRoundOver) onRoundOver();
    engine().GameEnded({blockCut ? "drawonly" : "board", Score, "round-over"});
}

void DrawCubeManager::CutCubes() {
    drawin = false;
    bool cut = false;
    for (eng::SceneObject* o : CubesToCut) {
        if (!o) continue;
        // Read before the cube is switched off: the sound plays only if at least one cube was
        // still on.
        cut = cut || o->activeSelf();
        o->SetActive(false);
    }
    CubesToCut.clear();
    if (cut && cutSound) cutSound->Play();
}

void DrawCubeManager::Restart() {
    // A round given up ends here; one that is over has said so already.
    if (!roundOver) engine().GameEnded({blockCut ? "drawonly" : "board", Score, "restart"});
    engine().LoadScene(engine().activeSceneName());
}

void DrawCubeManager::ShowScore() {
    if (scoreTxtt) scoreTxtt->text = std::to_string(Score);
}
