/*
 * Assembles a block puzzle scene in code and registers its two variants with the engine.
 * BuildStackriseScene creates the systems, then two controllers that point at each other; the
 * later builders add objects and store pointers to them in those controllers. The order counts:
 * the screens come after the board and the offer, and the game-end watch goes on a button that the
 * screens create. The effects are only recipes here, run when a copy is wanted. Registration loads
 * the shapes once and shares them between both scenes.
 */
#include "game/stackrise/StackriseScene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/common/Builders.h"
#include "game/common/GameEndWatch.h"
#include "game/common/GameList.h"
#include "game/common/OneShotEffect.h"
#include "game/common/SceneUi.h"
#include "game/stackrise/StackriseLooks.h"
#include "game/stackrise/StackriseScreens.h"
#include "game/stackrise/StackriseServicesScreens.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/MainCam.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/ShapeRules.h"
#include "game/stackrise/ShapeTemplates.h"
#include "game/stackrise/TileParent.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

// The look of the puzzle.
using namespace palette;
constexpr Color kCubeWhite = Color::Rgb255(255, 245, 228);  // warm white
// Floor rows: [0] night base, [1] night flash, [2] day base, [3] day flash.
// By night the empty cells stand out from the night background (15, 88, 147).
constexpr Color kTileNight = Color::Rgb255(44, 128, 194);
constexpr Color kTileNightFlash = Color::Rgb255(120, 190, 240);
constexpr Color kTileDay = Color::Rgb255(44, 82, 146);
constexpr Color kTileDayFlash = Color::Rgb255(104, 156, 228);

// Where the camera stands: centred over the board and the offer, with room for the top bar
// above the offer and the power-up button below the board. Resize sets the height and size.
constexpr Vec3 kCameraPosition{2.5f, 12.46f, 4.9f};
// The stage bar as the coins see it (top of the view).
constexpr Vec3 kStageBarPoint{2.5f, 0.5f, 11.9f};

// Length of the pop when an offered shape appears; its overshoot peaks at 70 percent of this,
// 0.175 s.
constexpr float kOfferShowSeconds = 0.25f;

// ---- the world ----

MainCam* BuildCamera(eng::Scene& s, ShapeChecker& sc) {
    SceneObject* o = s.CreateObject("Main Camera");
    o->transform.localPosition = kCameraPosition;
    o->transform.localRotation = builders::kFaceCamera;
    auto* cam = o->AddComponent<eng::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 7.5f;
    cam->nearClip = 0.3f;
    cam->farClip = 100.0f;
    cam->backgroundColor = kDeepBlue;
    const eng::Input& input = s.engine().input();
    // The cast keeps the fraction: a 540 x 960 window gives 0.5625, where integer division would
    // give 0. With no height yet, the camera keeps its default aspect.
    if (input.screenHeight > 0) cam->aspect = static_cast<float>(input.screenWidth) / input.screenHeight;
    auto* mc = o->AddComponent<MainCam>();
    mc->cam = cam;
    mc->ShakeSound = builders::Sound(s, o, "ShakeSound", "shake", 0.6f);
    // The controller receives the camera, the MainCam and the starting z here, so the caller can
    // drop the returned pointer.
    sc.cam = cam;
    sc.mc = mc;
    sc.camZ = kCameraPosition.z;
    return mc;
}

void BuildBoard(eng::Scene& s, BoardManager& bm) {
    // Columns run in the outer loop, so cube (c, r) is entry c * kRows + r of blocks: (2, 1)
    // follows two whole columns and one cube. Swapping the loops would reorder the list.
    for (int c = 0; c < BoardManager::kColumns; ++c) {
        for (int r = 0; r < BoardManager::kRows; ++r) {
            SceneObject* cube = s.CreateObject(BoardManager::SlotName(c, r));
            cube->transform.localPosition = Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
            auto* cm = cube->AddComponent<CubeMan>();
            cm->BM = &bm;
            cm->highlColor = kHighlight;
            // The collider covers the whole unit cell while the picture is drawn at 0.94, so the
            // thin gaps seen between cubes still belong to a cube.
            cube->AddComponent<eng::BoxCollider>()->size = Vec3(1.0f);
            SceneObject* pic = builders::WorldSprite(s, "Picture", cube, Vec3(0.0f), "cube", kCubeWhite, 0.94f, 2);
            // The renderer sits on the child picture, not beside CubeMan on the cube, so the
            // component needs this pointer to recolour it.
            cm->mr = pic->GetComponent<eng::SpriteRenderer>();
            bm.blocks.push_back(cube);
        }
    }
    // The floor, a little below the cubes; each tile's local z is its board row.
    for (int r = 0; r < BoardManager::kRows; ++r) {
        SceneObject* row = s.CreateObject("TileRow" + std::to_string(r));
        row->transform.localPosition = Vec3(0.0f, -0.3f, 0.0f);
        auto* tp = row->AddComponent<TileParent>();
        tp->bgColors = {kTileNight, kTileNightFlash, kTileDay, kTileDayFlash};
        for (int c = 0; c < BoardManager::kColumns; ++c) {
            SceneObject* tile = builders::WorldSprite(s, "Tile " + BoardManager::SlotName(c, r), row,
                                            Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r)), "tile", kTileDay,
                                            1.0f, 0);
            // Written by index, so sprites must already have room for kColumns entries.
            // TileParents, by contrast, is appended to, and an entry's position there is its board
            // row.
            tp->sprites[static_cast<std::size_t>(c)] = tile->GetComponent<eng::SpriteRenderer>();
        }
        bm.TileParents.push_back(tp);
    }
}

void BuildOffer(eng::Scene& s, ShapeChecker& sc, const std::vector<ShapeTemplate>& shapes) {
    // One root per template is built up front and left inactive, in the order of the list. The
    // name uses the template's own index, which need not be its position in PrefMinos.
    for (const ShapeTemplate& t : shapes) {
        SceneObject* root = s.CreateObject("Mino" + std::to_string(t.index));
        root->transform.localPosition = Vec3(ShapeRules::SlotX(2), ShapeChecker::kOfferY, ShapeChecker::kOfferZ);
        root->transform.localScale = Vec3(ShapeChecker::kDisplayScale);
        auto* bp = root->AddComponent<BlockParent>();
        auto* anim = root->AddComponent<eng::Animation>();
        const float k = ShapeChecker::kDisplayScale;
        // The scale goes from 0 to 1.12 k and settles at k. The last key has to equal the root's
        // display scale, or the shape would rest at another size than the one set above.
        anim->clips.push_back(builders::ScaleClip(
            "MinoAnim", {{0.0f, 0.0f}, {kOfferShowSeconds * 0.7f, k * 1.12f}, {kOfferShowSeconds, k}},
            eng::AnimTrack::LocalScale));
        bp->minoAnim = anim;

        // Centred on the slot point; the cells stay one unit apart, so the steps are whole.
        int minX = t.cells[0][0], maxX = minX, minZ = t.cells[0][1], maxZ = minZ;
        // The bounds start from the first cell, so a template must have at least one.
        for (auto& cell : t.cells) {
            minX = std::min(minX, cell[0]), maxX = std::max(maxX, cell[0]);
            minZ = std::min(minZ, cell[1]), maxZ = std::max(maxZ, cell[1]);
        }
        // A bar over x 0 to 3 has its centre at 1.5, which puts its cubes at -1.5, -0.5, 0.5 and
        // 1.5: halves, but still whole steps apart.
        const float cx = (minX + maxX) * 0.5f, cz = (minZ + maxZ) * 0.5f;
        std::vector<Vec3> local;
        for (std::size_t k2 = 0; k2 < t.cells.size(); ++k2) {
            const Vec3 p(t.cells[k2][0] - cx, 0.0f, t.cells[k2][1] - cz);
            SceneObject* cube = builders::WorldSprite(s, "Cube" + std::to_string(k2), root, p, "cube", BlockParent::kFitColor,
                                            0.94f, 3);
            // childs and gridCells share one order, so the same index means the same cube in both.
            // These are plain pointers into scene objects and hold only while the cubes exist.
            bp->childs.push_back(&cube->transform);
            local.push_back(p);
        }
        bp->gridCells = local;
        // A sorted copy: an index into childBlocks need not match the cube at that index in
        // childs.
        bp->childBlocks = ShapeRules::SortedPoints(local);
        bp->diffs = ShapeRules::StepList(local);
        root->SetActive(false);
        sc.PrefMinos.push_back(bp);
    }
}

eng::ObjectTemplate BurstTemplate(const std::string& name, Color from, Color to, int count, bool oneShot) {
    // Captured by value, because the recipe runs long after this function's parameters are gone.
    // The same holds for the sweeps below.
    return eng::ObjectTemplate{name, [=](eng::Scene& s, SceneObject* parent) {
        SceneObject* o = s.CreateObject(name, parent);
        auto* fx = o->AddComponent<eng::ParticleEffect>();
        fx->shape = eng::ParticleShape::Burst;
        fx->count = count;
        fx->duration = 0.6f;
        fx->lifetime = 0.45f;
        fx->speed = 3.2f;
        fx->size = 0.22f;
        fx->startColor = from;
        fx->endColor = to;
        if (oneShot) o->AddComponent<OneShotEffect>();
        return o;
    }};
}

eng::ObjectTemplate SweepTemplate(const std::string& name, bool alongColumn) {
    return eng::ObjectTemplate{name, [=](eng::Scene& s, SceneObject* parent) {
        SceneObject* root = s.CreateObject(name, parent);
        SceneObject* line = s.CreateObject("Line", root);
        // The column effect is placed with no rotation; its line turns to run up the board.
        if (alongColumn) line->transform.localRotation = eng::EulerDegrees(0.0f, 90.0f, 0.0f);
        auto* fx = line->AddComponent<eng::ParticleEffect>();
        fx->shape = eng::ParticleShape::Line;
        // The longer line gets more particles, so both look about equally dense: 36 over 9 units
        // is 4 a unit, 28 over 6 is about 4.7.
        fx->count = alongColumn ? 36 : 28;
        fx->lineLength = alongColumn ? 9.0f : 6.0f;
        fx->duration = 0.7f;
        fx->lifetime = 0.55f;
        fx->speed = 1.2f;
        fx->size = 0.3f;
        fx->gravity = Vec3(0.0f);
        fx->startColor = Color::Rgb255(255, 236, 140);
        fx->endColor = Color(1, 1, 1, 0);
        // The effect sits on the child line, so it is told to switch off the root, the object that
        // the recipe returns. Switching off the line alone would leave the root active.
        fx->switchOff = root;
        if (alongColumn) line->AddComponent<OneShotEffect>()->root = root;
        return root;
    }};
}

eng::ObjectTemplate CoinTemplate() {
    return eng::ObjectTemplate{"coinDrop", [](eng::Scene& s, SceneObject* parent) {
        // The board turns the coin so that its local z points up at the camera. A thin gold
        // disc under the face keeps it in front of the floor and cubes it flies over.
        SceneObject* o = s.CreateObject("coinDrop", parent);
        SceneObject* disc = s.CreateObject("coinDisc", o);
        // The disc is thin along its own y. A quarter turn about x lays that axis on the coin's z,
        // the direction in which the face sits 0.05 ahead.
        disc->transform.localRotation = eng::EulerDegrees(90.0f, 0.0f, 0.0f);
        disc->transform.localScale = Vec3(0.56f, 0.06f, 0.56f);
        auto* mesh = disc->AddComponent<eng::MeshRenderer>();
        mesh->mesh = eng::MeshKind::Cylinder;
        mesh->color = Color::Rgb255(226, 168, 36);
        SceneObject* face = s.CreateObject("coinFace", o);
        face->transform.localPosition = Vec3(0.0f, 0.0f, 0.05f);
        auto* sr = face->AddComponent<eng::SpriteRenderer>();
        sr->sprite = "coin";
        sr->size = Vec2(0.55f);
        sr->sortingOrder = 5;
        // A few sparks on the way. The effect also switches the coin off for reuse once it
        // has landed: it must outlast the 0.5 s flight, which ends without landing when its
        // coin is switched off.
        auto* fx = o->AddComponent<eng::ParticleEffect>();
        fx->count = 3;
        fx->duration = 0.7f;
        fx->lifetime = 0.3f;
        fx->speed = 0.8f;
        fx->size = 0.12f;
        fx->startColor = Color::Rgb255(255, 220, 90);
        fx->endColor = Color::Rgb255(255, 220, 90, 0);
        return o;
    }};
}

void BuildEffects(BoardManager& bm) {
    // Of the two bursts only BExpPart carries OneShotEffect; of the two sweeps, only the column
    // one does.
    bm.ExpPart = BurstTemplate("ExpPart", Color::Rgb255(255, 236, 150), Color::Rgb255(255, 255, 255, 0), 14, false);
    bm.BExpPart = BurstTemplate("BExpPart", Color::Rgb255(200, 214, 226), Color::Rgb255(120, 130, 140, 0), 16, true);
    bm.EffPart = SweepTemplate("EffPart", false);
    bm.ClEffPart = SweepTemplate("ClEffPart", true);
    bm.coinDropPref = CoinTemplate();
    bm.moveEase = eng::Ease::QuadIn;
}

}  // namespace

void BuildStackriseScene(eng::Scene& s, bool eraseMode, const std::vector<ShapeTemplate>& shapes,
                         const std::vector<HomeEntry>& homeEntries) {
    s.System<eng::UiSystem>();
    s.System<eng::PointerDispatch>();
    s.System<eng::PhysicsWorld>();
    s.System<eng::TweenSystem>();
    s.System<eng::AnimationSystem>();

    // The screen controller starts before the board, which may hand it the first game.
    SceneObject* scObj = s.CreateObject("ShapeChecker");
    auto* sc = scObj->AddComponent<ShapeChecker>();
    SceneObject* bmObj = s.CreateObject("BoardManager");
    auto* bm = bmObj->AddComponent<BoardManager>();
    // Linked before any builder runs, since the screens' callbacks and the builders work through
    // both controllers.
    sc->bm = bm;
    bm->sc = sc;
    // Entry 0 is also the colour BuildCamera gives the camera to start with.
    sc->bgColors = {kDeepBlue, Color::Rgb255(62, 140, 214)};

    bm->eraseMode = eraseMode;
    bm->width = BoardManager::kColumns;
    bm->height = BoardManager::kRows;
    bm->cubeStColor = kCubeWhite;
    // Must stay ascending. MilestoneAfter moves the index no further than 5, so a seventh score
    // would never be reached: score 1000 at index 1 moves it to 2, while at index 5 it stays.
    bm->achScores = {500, 1000, 2000, 3000, 4000, 5000};
    bm->lvlNum = 1;
    bm->coinTarget = kStageBarPoint;

    bm->tickSound = builders::Sound(s, bmObj, "tickSound", "tick", 0.7f);
    bm->matchSound = builders::Sound(s, bmObj, "matchSound", "match", 0.8f);
    bm->whipSound = builders::Sound(s, bmObj, "whipSound", "whip", 0.7f, 0.65f);
    // The last 0.7 equals kComboPitchAtRest, so the sound starts where an ended combo returns it;
    // change the two together.
    bm->clearSound = builders::Sound(s, bmObj, "clearSound", "clear", 0.7f, 0.7f);
    bm->clickSound = builders::Sound(s, bmObj, "clickSound", "click", 0.8f);
    sc->LvlCompSound = builders::Sound(s, scObj, "LvlCompSound", "pop");
    sc->LvlCompletedSound = builders::Sound(s, scObj, "LvlCompletedSound", "stage");
    sc->LvlLostSound = builders::Sound(s, scObj, "LvlLostSound", "loss");
    sc->master = s.engine().mixer;

    BuildCamera(s, *sc);
    BuildBoard(s, *bm);
    BuildOffer(s, *sc, shapes);
    BuildEffects(*bm);
    // May call nightModeSwitch as its last step, so the cubes, the floor and the offer are built
    // before it.
    BuildStackriseScreens(s, *bm, *sc, homeEntries);
    BuildStackriseServicesScreens(s, *bm, *sc);
    // Goes over the finished scene, so anything created after this call misses the round corners
    // and the type scale.
    FinishStackriseLooks(s);

    // A game is over once its end screen offers the restart (a revive declined or spent).
    bm->restButton->AddComponent<GameEndWatch>()->ended = [bm]() -> std::optional<eng::GameEnd> {
        // No value means that the game is still on. The button lies under the end screen, and
        // activeInHierarchy needs both to be active.
        if (!bm->restButton || !bm->restButton->activeInHierarchy()) return std::nullopt;
        // levelMode is tested first, so a level game reports "levels" even if tetMode is also set;
        // "static" is what remains when neither is.
        const char* mode = bm->levelMode ? "levels" : bm->tetMode ? "rising" : "static";
        // A rising game lost at 1240 reports "rising", 1240, "top"; a completed stage reports
        // "level-completed" instead.
        return eng::GameEnd{mode, bm->Score, bm->lvlCompleted ? "level-completed" : "top"};
    };
}

void RegisterStackriseScenes(eng::Engine& engine, const std::filesystem::path& assets,
                             std::shared_ptr<const std::vector<HomeEntry>> homeEntries) {
    // Read once, before any scene exists: a broken file stops the start with its message.
    auto shapes = std::make_shared<const std::vector<ShapeTemplate>>(
        ShapeTemplates::Load(assets / ShapeTemplates::kFileName));
    // The builders dereference this pointer unchecked, so a null one becomes an empty list and the
    // home screen simply gets no entries.
    if (!homeEntries) homeEntries = std::make_shared<const std::vector<HomeEntry>>();
    // The captured shared pointers keep the shapes and entries alive for as long as the engine
    // holds the builder, which runs after this function has returned.
    engine.RegisterScene(kStackriseSceneName, [shapes, homeEntries](eng::Scene& s) {
        BuildStackriseScene(s, true, *shapes, *homeEntries);
    });
    engine.RegisterScene(kBlockCutEraseSceneName, [shapes, homeEntries](eng::Scene& s) {
        // The false for eraseMode is the only difference from the scene above: this one is the
        // board that refills its emptied rows.
        BuildStackriseScene(s, false, *shapes, *homeEntries);
    });
}
