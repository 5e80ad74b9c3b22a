/*
 * Assembles the number puzzle's scene in code: the systems, the two controllers, their sounds, the
 * camera, the board and the screens. BoardManagerB and ShapeCheckerB are created first and pointed
 * at each other, because the builders that follow store the objects they make in them. The board
 * lies in the x-z plane, with columns along x, rows along z and y separating the layers. A watch
 * on the restart button finally reports how a game ended.
 */
#include "game/numoria/NumoriaScene.h"

#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/common/Builders.h"
#include "engine/ui/Widgets.h"
#include "game/common/GameEndWatch.h"
#include "game/common/SceneUi.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/ShapeCheckerB.h"
#include "game/numoria/TileParentB.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec3;

constexpr int kWidth = 5;
constexpr int kCubeLayer = 8;
constexpr Color kBackground = Color::Rgb255(36, 62, 112);
constexpr Color kBoardRest = Color::Rgb255(28, 48, 92);
constexpr Color kBoardAlarm = Color::Rgb255(168, 46, 58);
constexpr Color kTileRest = Color::Rgb255(46, 78, 138);
constexpr Color kTileFlash = Color::Rgb255(120, 170, 236);
constexpr Color kHighlight = Color::Rgb255(255, 206, 74);

// The layout is taken for a fixed 540 by 960 shape, 0.5625, which falls in the narrow branch of
// LayoutFor: size 6.9 and a position over x = 2, z = 4. Only the camera's aspect follows the real
// screen, and it keeps its default while the screen height is still 0.
void BuildCamera(eng::Scene& s, ShapeCheckerB& sc) {
    SceneObject* o = s.CreateObject("Main Camera");
    const NumoriaRules::Layout l = NumoriaRules::LayoutFor(540.0f / 960.0f);
    o->transform.localPosition = l.cameraPosition;
    o->transform.localRotation = builders::kFaceCamera;
    auto* cam = o->AddComponent<eng::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = l.orthographicSize;
    cam->nearClip = 0.3f;
    cam->farClip = 100.0f;
    cam->backgroundColor = kBackground;
    const eng::Input& input = s.engine().input();
    if (input.screenHeight > 0) cam->aspect = static_cast<float>(input.screenWidth) / input.screenHeight;
    sc.cam = cam;
}

void BuildBoard(eng::Scene& s, BoardManagerB& bm, ShapeCheckerB& sc) {
    // The backgrounds: the plain one over the whole view, the alarm one behind the board.
    sc.BGImg = builders::WorldSprite(s, "BGImg", nullptr, Vec3(2, -1.0f, 4), "white", kBackground, 1, -10)
                   ->GetComponent<eng::SpriteRenderer>();
    sc.BGImg->size = {30, 30};
    sc.BGImgO = builders::WorldSprite(s, "BGImgO", nullptr, Vec3(2, -0.8f, 4), "num_backdrop", kBoardRest, 1, -9)
                    ->GetComponent<eng::SpriteRenderer>();
    // Half a unit more than the cells in both directions leaves a rim of 0.25 on each side.
    sc.BGImgO->size = {kWidth + 0.5f, 9.5f};
    // The alarm frame: the backdrop's rim round the board, as four strips of the backdrop
    // drawn over it and shown only while the alarm pulses, so a pulse redraws the rim and
    // not the board inside it.
    const float sideW = 0.25f / (kWidth + 0.5f), sideH = 0.25f / 9.5f;
    // Each strip is a pair of corners given as fractions of the backdrop: 0.25 / 5.5 is about
    // 0.045 across and 0.25 / 9.5 about 0.026 along. The side strips stop short of the two
    // full-width ones, so no corner is drawn twice.
    const eng::Vec4 strips[] = {
        {0, 1 - sideH, 1, 1}, {0, 0, 1, sideH}, {0, sideH, sideW, 1 - sideH}, {1 - sideW, sideH, 1, 1 - sideH}};
    for (const eng::Vec4& part : strips) {
        auto* sr = builders::WorldSprite(s, "AlarmFrame", nullptr, Vec3(2, -0.75f, 4), "num_backdrop", kBoardAlarm, 1, -8)
                       ->GetComponent<eng::SpriteRenderer>();
        // The size is that of the whole backdrop, since part picks its fraction out of it; a strip
        // given its own size would not line up with the rim.
        sr->size = sc.BGImgO->size;
        sr->part = part;
        sr->enabled = false;
        sc.alarmFrame.push_back(sr);
    }

    for (int c = 0; c < kWidth; ++c) {
        for (int r = 0; r < BoardManagerB::kRows; ++r) {
            SceneObject* cube = s.CreateObject(BoardManagerB::SlotName(c, r));
            cube->layer = kCubeLayer;
            cube->transform.localPosition = Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
            auto* cm = cube->AddComponent<CubeManB>();
            cm->BM = &bm;
            cm->highlColor = kHighlight;
            // The collider fills the whole unit cell, so neighbouring cubes leave no dead strip
            // between them.
            cube->AddComponent<eng::BoxCollider>()->size = Vec3(1.0f);
            SceneObject* pic = builders::WorldSprite(s, "Picture", cube, Vec3(0.0f), "num1", Color(), 0.94f, 2);
            cm->mr = pic->GetComponent<eng::SpriteRenderer>();
            // Cubes are stored column by column from the bottom up, so slot (c, r) has the index c
            // * kRows + r. Swapping the loops would change that order.
            bm.blocks.push_back(cube);
        }
    }
    // The mask is the bit of the layer given to the cubes above; both must come from kCubeLayer,
    // or queries using the mask would miss them.
    bm.cubeLayerMask = 1u << kCubeLayer;

    for (int r = 0; r < BoardManagerB::kRows; ++r) {
        SceneObject* row = s.CreateObject("TileRow" + std::to_string(r));
        row->transform.localPosition = Vec3(0.0f, -0.3f, 0.0f);
        // One TileParentB holds the tiles of a whole row, and its place in TileParents is the row
        // number. The tiles are separate objects from the cubes and lie 0.3 below them.
        auto* tp = row->AddComponent<TileParentB>();
        tp->bgColors = {kTileRest, kTileFlash};
        for (int c = 0; c < kWidth; ++c) {
            SceneObject* tile = builders::WorldSprite(s, "Tile " + BoardManagerB::SlotName(c, r), row,
                                                      Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r)),
                                                      "numtile", kTileRest, 1.0f, 0);
            tp->sprites.push_back(tile->GetComponent<eng::SpriteRenderer>());
        }
        bm.TileParents.push_back(tp);
    }
}

// Nothing is created here: the lambda runs when the template is instantiated and builds a new
// effect under the given parent. The end colour has alpha 0, so the particles fade out as they
// turn white.
eng::ObjectTemplate Burst() {
    return eng::ObjectTemplate{"ExpPart", [](eng::Scene& s, SceneObject* parent) {
        SceneObject* o = s.CreateObject("ExpPart", parent);
        auto* fx = o->AddComponent<eng::ParticleEffect>();
        fx->shape = eng::ParticleShape::Burst;
        fx->count = 14;
        fx->duration = 0.6f;
        fx->lifetime = 0.45f;
        fx->speed = 3.0f;
        fx->size = 0.22f;
        fx->startColor = Color::Rgb255(255, 226, 120);
        fx->endColor = Color::Rgb255(255, 255, 255, 0);
        return o;
    }};
}

}  // namespace

void BuildNumoriaScene(eng::Scene& s, std::shared_ptr<bool> reloadMark) {
    // These calls are made for their effect alone, so that the systems are in place before any
    // object is built.
    s.System<eng::UiSystem>();
    s.System<eng::PointerDispatch>();
    s.System<eng::PhysicsWorld>();
    s.System<eng::TweenSystem>();
    s.System<eng::AnimationSystem>();

    // The screen controller starts before the board, which calls it during its own start.
    SceneObject* scObj = s.CreateObject("ShapeCheckerB");
    auto* sc = scObj->AddComponent<ShapeCheckerB>();
    SceneObject* bmObj = s.CreateObject("BoardManagerB");
    auto* bm = bmObj->AddComponent<BoardManagerB>();
    sc->bm = bm;
    bm->sc = sc;
    sc->reloadMark = std::move(reloadMark);
    sc->bgColors = {kBackground, kBoardRest, kBoardAlarm};
    sc->master = s.engine().mixer;
    // Width and height use the same constants as the loops in BuildBoard, so they agree with the
    // number of cubes stored in blocks.
    bm->width = kWidth;
    bm->height = BoardManagerB::kRows;
    bm->ExpPart = Burst();

    bm->tickSound = builders::Sound(s, bmObj, "tickSound", "num_tick", 0.7f);
    bm->matchSound = builders::Sound(s, bmObj, "matchSound", "num_match", 0.8f);
    bm->whipSound = builders::Sound(s, bmObj, "whipSound", "num_whip", 0.7f);
    sc->LvlCompSound = builders::Sound(s, scObj, "LvlCompSound", "num_level");
    sc->LvlLostSound = builders::Sound(s, scObj, "LvlLostSound", "num_lost");

    BuildCamera(s, *sc);
    BuildBoard(s, *bm, *sc);
    // The screens must be built before the watch below, which is attached to bm->restButton.
    BuildNumoriaScreens(s, *bm, *sc);

    // A game is over once its end screen offers the restart (a revive declined or spent).
    bm->restButton->AddComponent<GameEndWatch>()->ended = [bm]() -> std::optional<eng::GameEnd> {
        // While the button is missing or hidden no end is reported, so a game still offering a
        // revive does not count as over.
        if (!bm->restButton || !bm->restButton->activeInHierarchy()) return std::nullopt;
        // The order matters because the modes overlap: a time game is also a classic one, as
        // CheckValues demands of a saved game, so timeMode has to be tested before classicFall.
        const char* mode = bm->levelMode ? "level" : bm->timeMode ? "time" : bm->classicFall ? "classic" : "endless";
        // An end without gameOver is a completed level. A lost time game is a time-out only if its
        // ring has run empty; with time left it counts as "top", like a loss in the other modes.
        const char* result = !bm->gameOver ? "level-completed"
                             : bm->timeMode && bm->timeImg && bm->timeImg->fillAmount <= 0 ? "time-out"
                                                                                          : "top";
        return eng::GameEnd{mode, bm->Score, result};
    };
}
