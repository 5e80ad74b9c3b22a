/*
 * Builds both drawing board scenes in code: camera, floor of tiles, rails, hidden starting cubes
 * and screen controls. The board and screen components are created first, and the builders then
 * fill in their fields and hand their methods to the controls as callbacks. The blockCut flag
 * selects the drawing-only variant, which has no END ROUND control and no round-over card. The
 * autoplayer finds the board and several controls by the object names given here, so a renamed one
 * must be changed there too.
 */
#include "game/drawboard/DrawBoardScene.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/common/Builders.h"
#include "game/common/SceneUi.h"
#include "game/drawboard/DrawBoardScreen.h"
#include "game/drawboard/DrawCubeManager.h"
#include "game/drawboard/DrawRules.h"
#include "game/drawboard/DrawTile.h"

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using namespace drawboard;
using namespace palette;

constexpr Color kBackground = Color::Rgb255(26, 40, 72);
constexpr Color kBase = Color::Rgb255(18, 28, 52);
constexpr Color kTileA = Color::Rgb255(62, 98, 160);
constexpr Color kTileB = Color::Rgb255(74, 114, 178);
constexpr Color kWallColor = Color::Rgb255(120, 138, 176);
constexpr Color kDrawnColor = Color::Rgb255(120, 226, 236);
constexpr Color kPlacedColor = Color::Rgb255(255, 176, 56);
constexpr Color kStartColor = Color::Rgb255(176, 168, 190);
constexpr Color kButton = Color::Rgb255(255, 255, 255, 0.95f);

// The camera looks down at the board from in front, tilted so the cubes show their height;
// it aims a little above the board's centre to leave the lower controls their room.
constexpr float kPitch = 62.0f;
// The camera is orthographic, so this distance does not change how large the board looks; it only
// has to keep the scene between the clip planes at 0.3 and 60.
constexpr float kCameraDistance = 20.0f;
constexpr Vec3 kAim{2.5f, 0.0f, 3.2f};

// A drawn cube stands on its tile; sunk one unit into the board it shows its upper half.
constexpr float kCubeLift = 0.95f;
// Tiles are one unit apart, so neighbouring cubes keep a gap of 0.14 between them.
constexpr float kCubeSize = 0.86f;

using builders::Mesh;

// A cube of the board: no collider, so the tiles beneath it stay touchable.
SceneObject* Cube(eng::Scene& s, const std::string& name, SceneObject* parent, float lift, Color color) {
    SceneObject* o = s.CreateObject(name, parent);
    // The mesh is a raised child, which leaves the cube object's own origin at tile level;
    // whatever moves the cube need not know the lift.
    Mesh(s, "Body", o, Vec3(0, lift, 0), Vec3(kCubeSize), eng::MeshKind::RoundedCube, color);
    return o;
}

void BuildCamera(eng::Scene& s, DrawBoardScreen& screen) {
    SceneObject* o = s.CreateObject("Main Camera");
    const float pitch = kPitch * 3.14159265f / 180.0f;
    const Vec3 forward(0.0f, -std::sin(pitch), std::cos(pitch));
    // Steps back from the aim point along the view direction. At 62 degrees forward is about (0,
    // -0.883, 0.469), which puts the camera near (2.5, 17.7, -6.2).
    o->transform.localPosition = kAim - forward * kCameraDistance;
    o->transform.localRotation = eng::EulerDegrees(kPitch, 0.0f, 0.0f);
    auto* cam = o->AddComponent<eng::Camera>();
    cam->orthographic = true;
    cam->nearClip = 0.3f;
    cam->farClip = 60.0f;
    cam->backgroundColor = kBackground;
    const eng::Input& input = s.engine().input();
    // A screen height of 0 would divide by zero, so the camera then keeps its default aspect. The
    // view size below is worked out from the aspect and has to follow it.
    if (input.screenHeight > 0) cam->aspect = static_cast<float>(input.screenWidth) / input.screenHeight;
    cam->orthographicSize = DrawBoardScreen::ViewSizeFor(cam->aspect);
    screen.cam = cam;
}

// Lays the tiles out one unit apart, column along x and row along z. Tiles is filled row by row,
// so the tile at column c and row r has index r * kColumns + c.
void BuildFloor(eng::Scene& s, SceneObject* board, DrawCubeManager& dcm) {
    eng::ObjectTemplate drawn{"DrawnCube", [](eng::Scene& sc, SceneObject* parent) {
        return Cube(sc, "DrawnCube", parent, kCubeLift, kDrawnColor);
    }};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            SceneObject* tile = s.CreateObject("(" + std::to_string(c) + ", " + std::to_string(r) + ")", board);
            tile->layer = DrawRules::kFloorLayer;
            tile->transform.localPosition = Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
            auto* box = tile->AddComponent<eng::BoxCollider>();
            // The touch box fills the whole unit, while the slab drawn below is 0.94 wide: a
            // finger sliding across the visible seam is still on a tile. Centred at -0.1 with a
            // height of 0.2, the box has its top at y = 0.
            box->size = Vec3(1.0f, 0.2f, 1.0f);
            box->center = Vec3(0.0f, -0.1f, 0.0f);
            tile->AddComponent<DrawTile>()->cubePref = drawn;
            Mesh(s, "Slab", tile, Vec3(0.0f, -0.1f, 0.0f), Vec3(0.94f, 0.2f, 0.94f), eng::MeshKind::Cube,
                 (c + r) % 2 == 0 ? kTileA : kTileB);
            dcm.Tiles.push_back(&tile->transform);
        }
    }
}

// Rails round the floor: a held shape dragged over them follows the finger along them.
void BuildWalls(eng::Scene& s) {
    const float w = 0.6f, h = 0.5f, y = 0.05f;
    // The outer tiles end half a unit beyond their centres, and a rail's centre lies half its
    // width further out. On the left that is -0.5 - 0.3 = -0.8, so the rail runs from -1.1 to -0.5
    // and meets the floor without a gap.
    const float left = -0.5f - w / 2, right = kColumns - 0.5f + w / 2;
    const float near = -0.5f - w / 2, far = kRows - 0.5f + w / 2;
    const float midX = (kColumns - 1) / 2.0f, midZ = (kRows - 1) / 2.0f;
    // The near and far rails are longer by two rail widths and fill the corners; the side rails
    // span just the rows, so the four do not overlap.
    const float spanX = kColumns + 2 * w, spanZ = kRows;
    struct Rail {
        const char* name;
        Vec3 at;
        Vec3 size;
    };
    const Rail rails[] = {{"WallLeft", {left, y, midZ}, {w, h, spanZ}},
                          {"WallRight", {right, y, midZ}, {w, h, spanZ}},
                          {"WallNear", {midX, y, near}, {spanX, h, w}},
                          {"WallFar", {midX, y, far}, {spanX, h, w}}};
    for (const Rail& r : rails) {
        SceneObject* o = Mesh(s, r.name, nullptr, r.at, r.size, eng::MeshKind::Cube, kWallColor);
        o->layer = DrawRules::kWallLayer;
        o->AddComponent<eng::BoxCollider>();  // the unit box, scaled with the rail
    }
    // The base reaches from y = -0.5 to -0.2, where the undersides of the slabs and rails lie, and
    // stands out 0.15 beyond the rails on each side.
    Mesh(s, "Base", nullptr, Vec3(midX, -0.35f, midZ), Vec3(spanX + 0.3f, 0.3f, kRows + 2 * w + 0.3f),
         eng::MeshKind::Cube, kBase);
}

// Creates the starting cubes inactive and without giving them a tile. The same objects go on both
// lists: they count as cubes on the board and also as cubes that can be cut.
void BuildStartCubes(eng::Scene& s, DrawCubeManager& dcm) {
    for (int i = 0; i < kStartCubes; ++i) {
        // Scattered cubes rest sunk into the board, as placed ones do.
        SceneObject* cube = Cube(s, "StartCube" + std::to_string(i + 1), nullptr, kCubeLift + DrawRules::kSunkY,
                                 kStartColor);
        cube->SetActive(false);
        dcm.CubesOnBoard.push_back(cube);
        dcm.CubesToCut.push_back(cube);
    }
}

// A control of the bottom row: an icon on the left of its caption. 156 x 72 canvas units is
// 113 x 52 CSS pixels on a 390 x 844 phone, and the row leaves 16 units between controls.
constexpr float kRowWidth = 156, kRowStep = 172;
eng::Button* RowControl(SceneUi& ui, SceneObject* canvas, const std::string& name, float x, const char* icon,
                        const std::string& caption, std::function<void()> onClick) {
    // Anchored to the middle of the bottom edge, with x as the offset from there. Within the 156
    // units the icon covers about 13 to 43 and the caption 48 to 152, so a wider icon would run
    // into the text.
    eng::Button* b = ui.Control(name, canvas, {0.5f, 0.0f}, {x, 72}, {kRowWidth, 72}, "panel", kButton,
                                std::move(onClick));
    SceneObject* o = &b->gameObject();
    ui.Picture(name + " icon", o, {0.0f, 0.5f}, {28, 0}, {30, 30}, icon, kInk);
    ui.Label(name + " caption", o, {0.5f, 0.5f}, {22, 0}, {104, 56}, caption, 18, kInk, true);
    return b;
}

// The round's end: the score and the best on a card, over a shade that keeps the board still.
void BuildRoundOver(SceneUi& ui, SceneObject* canvas, DrawCubeManager& dcm, DrawBoardScreen& screen) {
    // The card and its controls are children of the shade, so activating the shade shows them
    // together. The callbacks hold references to the board and screen components, which must live
    // as long as the controls do.
    const Vec2 mid{0.5f, 0.5f};
    eng::FadePanel* panel = ui.Panel("RoundOver", canvas, kShade, false, 1);
    SceneObject* shade = &panel->gameObject();
    SceneObject* card = &ui.Picture("roundCard", shade, mid, {0, 0}, {440, 520}, "panel", kWhite)->gameObject();
    ui.Label("roundTitle", card, mid, {0, 196}, {400, 56}, "ROUND OVER", 40, kInk, true);
    eng::Text* score = ui.Label("roundScoreTxt", card, mid, {0, 100}, {400, 100}, "", 34, kInk, true);
    eng::Text* best = ui.Label("roundBestTxt", card, mid, {0, -2}, {400, 100}, "", 30, kInk, true);
    ui.Control("PlayAgain", card, mid, {0, -100}, {300, 76}, "panel", kGo, [&dcm] { dcm.Restart(); }, "PLAY AGAIN",
               28, kWhite);
    ui.Control("RoundHome", card, mid, {0, -192}, {300, 64}, "panel", kDeepBlue, [&screen] { screen.Home(); },
               "MENU", 26, kWhite);
    // The texts are filled in when the round ends, before the card is shown. With an earlier best
    // of 60, a score of 61 reads "NEW BEST!", while a score of 60 reads "BEST" and 60.
    dcm.onRoundOver = [&dcm, shade, score, best] {
        score->text = "SCORE\n" + std::to_string(dcm.Score);
        // Equalling the best is not a new one.
        best->text = dcm.Score > dcm.bestBefore ? "NEW BEST!" : "BEST\n" + std::to_string(dcm.bestBefore);
        shade->SetActive(true);
    };
}

// Lays out the controls in units of a 540 x 960 canvas. Top controls are anchored to the upper
// edge with negative y offsets, the bottom row to the lower edge, so both groups keep to their
// edges when the canvas grows taller.
void BuildScreen(eng::Scene& s, DrawCubeManager& dcm, DrawBoardScreen& screen, bool blockCut) {
    SceneUi ui(s);
    SceneObject* canvasObj = s.CreateObject("Canvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    canvas->referenceResolution = {540, 960};
    canvas->expand = true;

    ui.Control("Home", canvasObj, {0, 1}, {56, -56}, {72, 72}, "home", kWhite, [&screen] { screen.Home(); });
    ui.Control("Restart", canvasObj, {1, 1}, {-56, -56}, {72, 72}, "restart", kWhite, [&dcm] { dcm.Restart(); });
    ui.Label("scoreCaption", canvasObj, {0.5f, 1}, {0, -34}, {200, 28}, "SCORE", 20, Color(1, 1, 1, 0.7f), true);
    dcm.scoreTxtt = ui.Label("scoreTxtt", canvasObj, {0.5f, 1}, {0, -86}, {240, 70}, "0", 54, kWhite, true);
    ui.Label("hintTxt", canvasObj, {0.5f, 1}, {0, -142}, {500, 30},
             blockCut ? "Draw freely: nothing is placed or scored here" : "Fill the board. Bigger shapes score more.",
             20, Color(1, 1, 1, 0.8f));

    // The placing board has three controls in the row, at -172, 0 and 172. The drawing-only board
    // has two, at -86 and 86, so the row stays centred in both.
    if (!blockCut)
        RowControl(ui, canvasObj, "EndRound", -kRowStep, "draw_check", "END\nROUND", [&dcm] { dcm.EndRound(); });
    const float cutX = blockCut ? -kRowStep / 2 : 0, switchX = blockCut ? kRowStep / 2 : kRowStep;
    // On the drawing-only board no release ends a stroke; this control is what ends it.
    RowControl(ui, canvasObj, "CutCubes", cutX, "draw_scissors", blockCut ? "LIFT\nPEN" : "CLEAR\nGREY",
               [&dcm] { dcm.CutCubes(); });
    RowControl(ui, canvasObj, "SwitchMode", switchX, "draw_pencil", blockCut ? "PLACE\nSHAPES" : "FREE\nDRAW",
               [&screen] { screen.SwitchMode(); });
    if (!blockCut) BuildRoundOver(ui, canvasObj, dcm, screen);
}

}  // namespace

// Systems come first, then the two components, then the parts that use them. BuildCamera,
// BuildFloor and BuildStartCubes write into those components, and BuildScreen stores references to
// them in its callbacks, so neither can be created later.
void BuildDrawBoardScene(eng::Scene& s, bool blockCut) {
    s.System<eng::UiSystem>();
    s.System<eng::PointerDispatch>();
    s.System<eng::PhysicsWorld>();

    SceneObject* screenObj = s.CreateObject("DrawBoardScreen");
    auto* screen = screenObj->AddComponent<DrawBoardScreen>();
    // Each scene names the other as its counterpart for the mode switch.
    screen->otherMode = blockCut ? kDrawBoardSceneName : kDrawOnlySceneName;

    SceneObject* board = s.CreateObject("DrawCubeManager");
    auto* dcm = board->AddComponent<DrawCubeManager>();
    dcm->blockCut = blockCut;
    dcm->mat = kPlacedColor;
    dcm->EmptyCubeParent = eng::ObjectTemplate{"CubeDrawed", [](eng::Scene& sc, SceneObject* parent) {
        return sc.CreateObject("CubeDrawed", parent);
    }};
    dcm->drawSound = builders::Sound(s, screenObj, "drawSound", "draw_tick", 0.6f);
    dcm->placeSound = builders::Sound(s, screenObj, "placeSound", "draw_drop", 0.8f);
    dcm->cutSound = builders::Sound(s, screenObj, "cutSound", "draw_cut", 0.7f);
    dcm->refuseSound = builders::Sound(s, screenObj, "refuseSound", "draw_refuse", 0.7f);

    BuildCamera(s, *screen);
    BuildFloor(s, board, *dcm);
    BuildWalls(s);
    BuildStartCubes(s, *dcm);
    BuildScreen(s, *dcm, *screen, blockCut);
}
