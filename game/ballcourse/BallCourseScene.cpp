/*
 * Builds the ball course scene in code: the road with a catcher under it, the following camera,
 * the launcher and two canvases. The managers are made first and given the course content, because
 * the builders after them take references to them. As objects are made, pointers to them are
 * written into the managers, the launcher and the screen component, and the parts reach each other
 * through those fields. Balls, hit bursts and cylinders are handed over as templates, recipes that
 * make an object when they are run. The controls' callbacks hold references to components of this
 * same scene.
 */
#include "game/ballcourse/BallCourseScene.h"

#include <string>
#include <utility>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/PointerDispatch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/BallScript.h"
#include "game/ballcourse/CourseContent.h"
#include "game/ballcourse/CourseObstacles.h"
#include "game/ballcourse/CourseScreen.h"
#include "game/ballcourse/CylinderManager.h"
#include "game/ballcourse/FollowPlayer.h"
#include "game/ballcourse/GameManager.h"
#include "game/ballcourse/LevelManager.h"
#include "game/common/Builders.h"
#include "game/common/SceneUi.h"

namespace ballcourse {

namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using namespace palette;

constexpr Color kSky = Color::Rgb255(120, 186, 236);
constexpr Color kRoad = Color::Rgb255(226, 232, 240);
constexpr Color kRoadEdge = Color::Rgb255(150, 162, 186);
constexpr Color kGround = Color::Rgb255(86, 150, 206);
constexpr Color kLauncherBody = Color::Rgb255(255, 92, 128);
constexpr Color kLauncherBarrel = Color::Rgb255(60, 64, 84);
constexpr Color kBall = Color::Rgb255(255, 255, 255);
constexpr Color kCylinder = Color::Rgb255(150, 96, 230);
constexpr Color kGem = Color::Rgb255(80, 232, 255);
constexpr Color kButton = Color(1, 1, 1, 0.96f);
constexpr Color kShadeLight = Color::Rgb255(8, 20, 44, 0.72f);

// The road runs from behind the start to well past the longest course, so a launcher that
// finished keeps running on it while the finish panel comes up.
constexpr float kRoadStart = -20, kRoadEnd = 400, kRoadHalfWidth = 4.5f;
constexpr float kCameraPitch = 40;  // degrees down from the horizon

using builders::Mesh;

// The trail behind the launcher, as the launcher knows it.
class LauncherTrail : public eng::Component, public LoopingEmitter {
public:
    // Set by BuildLauncher right after this component is added. While it is null, the three calls
    // below do nothing.
    eng::ParticleEmitter* emitter = nullptr;
    void Play() override {
        if (emitter) emitter->Play();
    }
    void Stop() override {
        if (emitter) emitter->Stop();
    }
    void SetLifetime(float seconds) override {
        if (emitter) emitter->SetLifetime(seconds);
    }
};

// Adds a burst with shared timing and gravity and returns it, so a caller can change what differs,
// such as a longer duration. The callers here pass an end colour with alpha 0, so the particles
// fade out instead of vanishing at full strength.
eng::ParticleEffect* Burst(SceneObject* o, int count, float speed, float size, Color from, Color to) {
    auto* fx = o->AddComponent<eng::ParticleEffect>();
    fx->shape = eng::ParticleShape::Burst;
    fx->count = count;
    fx->duration = 0.7f;
    fx->lifetime = 0.55f;
    fx->speed = speed;
    fx->size = size;
    fx->gravity = Vec3(0, -6, 0);
    fx->startColor = from;
    fx->endColor = to;
    return fx;
}

// The road, its edges and the ground lie under everything else: drawn as backdrops, they are
// flat fills that stay the same while the camera follows the launcher down the road.
void BuildRoad(eng::Scene& s) {
    // From -20 to 400 the length is 420 and the middle 190. The meshes are placed by their centre,
    // so both numbers are needed.
    const float length = kRoadEnd - kRoadStart, mid = (kRoadEnd + kRoadStart) / 2;
    const auto backdrop = [](SceneObject* o) {
        auto* mesh = o->GetComponent<eng::MeshRenderer>();
        mesh->backdrop = true;
        return mesh;
    };
    // One unit thick and centred at -0.5, so the top of the road lies at height 0. The resting
    // heights of the launcher and the cylinders count from there.
    SceneObject* road = Mesh(s, "Road", nullptr, Vec3(0, -0.5f, mid), Vec3(2 * kRoadHalfWidth, 1, length),
                             eng::MeshKind::Cube, kRoad);
    backdrop(road);
    road->AddComponent<eng::BoxCollider>();
    // Each strip is 0.3 wide and centred 0.15 outside the road, so it covers 4.5 to 4.8 and
    // touches the road without overlapping it. Its top is at -0.05, just under the road's surface,
    // which keeps the two faces from fighting over the same depth.
    for (float side : {-1.0f, 1.0f})
        backdrop(Mesh(s, side < 0 ? "RoadEdgeLeft" : "RoadEdgeRight", nullptr,
                      Vec3(side * (kRoadHalfWidth + 0.15f), -0.55f, mid), Vec3(0.3f, 1.0f, length), eng::MeshKind::Cube,
                      kRoadEdge));
    backdrop(Mesh(s, "Ground", nullptr, Vec3(0, -9, mid), Vec3(200, 1, length + 200), eng::MeshKind::Cube, kGround))->lit =
        false;

    // Whatever falls off the road is caught below it: balls go back to their pool.
    SceneObject* catcher = s.CreateObject("BotFilter");
    catcher->transform.localPosition = Vec3(0, -5, mid);
    auto* box = catcher->AddComponent<eng::BoxCollider>();
    // Centred at -5 and 2 tall, it spans heights -6 to -4, between the road and the ground, whose
    // top is at -8.5. It reaches 40 units past both ends of the road and 40 to either side of its
    // middle. The depth of 2 gives a fast ball less chance to pass through between two physics
    // steps.
    box->size = Vec3(80, 2, length + 80);
    // A trigger reports the contact without stopping the body, so nothing comes to rest on the
    // catcher.
    box->isTrigger = true;
    catcher->AddComponent<BotFilter>();
}

// Returns the follower with no target yet; BuildLauncher sets its player, so the launcher has to
// be built afterwards.
FollowPlayer* BuildCamera(eng::Scene& s) {
    SceneObject* o = s.CreateObject("Main Camera");
    o->transform.localPosition = Vec3(0, kCameraHeight, -kCameraBehind);
    o->transform.localRotation = eng::EulerDegrees(kCameraPitch, 0, 0);
    auto* cam = o->AddComponent<eng::Camera>();
    cam->orthographic = false;
    cam->fieldOfView = 60;
    cam->nearClip = 0.5f;
    cam->farClip = 140;
    cam->backgroundColor = kSky;
    const eng::Input& input = s.engine().input();
    // The cast keeps the division in floating point: 540 by 960 gives 0.5625, where whole numbers
    // would give 0. With no screen height known yet, the camera keeps its default aspect instead
    // of dividing by zero.
    if (input.screenHeight > 0) cam->aspect = static_cast<float>(input.screenWidth) / input.screenHeight;
    return o->AddComponent<FollowPlayer>();
}

// The recipe for one pooled ball. The mesh is scaled by the diameter, hence twice kBallRadius. The
// mass set here also enters the launch force in BuildLauncher, so both must go on using kBallMass.
eng::ObjectTemplate BallTemplate() {
    return {"Ball", [](eng::Scene& s, SceneObject* parent) {
                SceneObject* o = Mesh(s, "Ball", parent, Vec3(0), Vec3(2 * kBallRadius), eng::MeshKind::Sphere, kBall);
                o->tag = kBallTag;
                o->AddComponent<eng::SphereCollider>();
                auto* rb = o->AddComponent<eng::Rigidbody>();
                rb->mass = kBallMass;
                rb->bounciness = 0.3f;
                rb->friction = 0.3f;
                rb->angularDrag = 0.2f;
                o->AddComponent<BallScript>();
                return o;
            }};
}

eng::ObjectTemplate HitBurstTemplate() {
    return {"BallPart", [](eng::Scene& s, SceneObject* parent) {
                SceneObject* o = s.CreateObject("BallPart", parent);
                // The effect's own switching off is disabled, which leaves DestroyThis1 as the one
                // timer that ends the burst.
                Burst(o, 14, 4, 0.22f, Color::Rgb255(255, 230, 120), Color::Rgb255(255, 120, 40, 0))
                    ->deactivateWhenDone = false;
                // Pooled: it only switches off, a second after it was shown.
                o->AddComponent<DestroyThis1>();
                return o;
            }};
}

eng::ObjectTemplate CylinderTemplate() {
    return {"Cylinder", [](eng::Scene& s, SceneObject* parent) {
                // Placed with its centre 0.2 over the road, so it is 0.4 tall: its foot then
                // stands on the road and it rests from the first frame instead of being pushed up.
                SceneObject* o = Mesh(s, "Cylinder", parent, Vec3(0), Vec3(0.9f, 2 * kCylinderRestY, 0.9f),
                                      eng::MeshKind::Cylinder, kCylinder);
                // These sizes are in the object's own units and the scale above applies to them:
                // radius 0.5 becomes 0.45 and height 1 becomes 0.4, the same as the drawn
                // cylinder. Putting world sizes here would apply the scale twice.
                auto* col = o->AddComponent<eng::CylinderCollider>();
                col->radius = 0.5f;
                col->height = 1.0f;
                auto* rb = o->AddComponent<eng::Rigidbody>();
                rb->mass = kCylinderMass;
                rb->drag = 0.1f;
                rb->friction = 0.4f;
                // Weightless while it waits (CylinderManager): standing on the road under
                // gravity, the first step's one contact point tips it and it rocks for seconds.
                rb->useGravity = false;
                o->AddComponent<CylinderManager>();
                return o;
            }};
}

// What BuildLauncher hands back. Here body is the transform of the launcher's root object, not of
// the child mesh named "Body".
struct Launcher {
    BallLauncher* bl;
    eng::Transform* body;
};

// Builds the launcher and ties it to the camera and the game manager, so both must exist already.
// The root object keeps its scale of 1, so the collider's size and the children's offsets can be
// read as world units.
Launcher BuildLauncher(eng::Scene& s, FollowPlayer& cam, GameManager& gm) {
    SceneObject* o = s.CreateObject("Launcher");
    o->tag = kPlayerTag;
    o->transform.localPosition = Vec3(0, kLauncherHeight, 0);
    auto* trigger = o->AddComponent<eng::BoxCollider>();
    // The same size as the Body mesh below; change the two together, or the launcher will touch
    // things at a distance that does not match its picture.
    trigger->size = Vec3(0.9f, 0.5f, 1.0f);
    trigger->isTrigger = true;
    // Kinematic, so collisions and gravity do not move the launcher; its position is left to code.
    o->AddComponent<eng::Rigidbody>()->isKinematic = true;
    Mesh(s, "Body", o, Vec3(0, 0, 0), Vec3(0.9f, 0.5f, 1.0f), eng::MeshKind::LowRoundedCube, kLauncherBody);
    SceneObject* barrel = Mesh(s, "Barrel", o, Vec3(0, 0.18f, 0.45f), Vec3(0.26f, 0.7f, 0.26f),
                               eng::MeshKind::Cylinder, kLauncherBarrel);
    // A cylinder stands along y, so a quarter turn about x lays it along the road. Its 0.7 length
    // then runs from z 0.1 to 0.8, and the launch position at 0.85 sits just beyond its tip.
    barrel->transform.localRotation = eng::EulerDegrees(90, 0, 0);
    SceneObject* muzzle = s.CreateObject("LaunchPos", o);
    muzzle->transform.localPosition = Vec3(0, 0.2f, 0.85f);

    // The trail starts with play, not with the scene.
    auto* emitter = o->AddComponent<eng::ParticleEmitter>();
    emitter->playOnEnable = false;
    // At 36 particles a second living 0.45 seconds, about 16 are alive at once; a longer lifetime
    // set through LauncherTrail raises that number in proportion.
    emitter->emissionRate = 36;
    emitter->SetLifetime(0.45f);
    emitter->startSpeed = 0.6f;
    emitter->startSize = 0.16f;
    // The upward pull makes the trail drift up from the road.
    emitter->gravity = Vec3(0, 0.6f, 0);
    emitter->startColor = Color(1, 1, 1, 0.75f);
    emitter->endColor = Color(1, 0.55f, 0.7f, 0);
    o->AddComponent<LauncherTrail>()->emitter = emitter;

    auto* bl = o->AddComponent<BallLauncher>();
    bl->cam = &cam;
    bl->gm = &gm;
    bl->PTp = &o->transform;
    bl->LaunchPos = &muzzle->transform;
    bl->speed = kLauncherSpeed;
    // A force acting for one step changes the speed by force times step over mass: kBallSpeed *
    // kBallMass * 30 / 30 / kBallMass leaves kBallSpeed. The ball's mass can therefore change
    // without changing its launch speed, but a different physics step would need a different
    // factor.
    bl->launchForce = kBallSpeed * kBallMass * 30;  // one 1/30 s step of force
    bl->FireRate = kFireRate;
    bl->Ball = BallTemplate();
    bl->BallPart = HitBurstTemplate();
    bl->pooledAmount = kPooledBalls;
    bl->willGrow = true;

    // The wreck is an object of its own, not a child of the launcher, so hiding or moving the
    // launcher does not affect it. It starts inactive, which keeps the burst from showing when the
    // scene opens.
    SceneObject* wreck = s.CreateObject("PlayerPart");
    Burst(wreck, 40, 6, 0.3f, kLauncherBody, Color::Rgb255(80, 30, 40, 0))->duration = 1.2f;
    wreck->SetActive(false);
    bl->PlayerPart = wreck;
    // Gives the camera its target, the same root transform the launcher itself holds in PTp.
    cam.player = &o->transform;
    return {bl, &o->transform};
}

// A pill control with a caption, named after the operation it calls.
eng::Button* PanelControl(SceneUi& ui, SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                          Color color, const std::string& caption, std::function<void()> onClick) {
    // Positions count from the parent's centre. An empty caption is allowed, for a caller that
    // places its own label and picture on the control, as the skip control does.
    return ui.Control(name, parent, {0.5f, 0.5f}, pos, size, "panel", color, std::move(onClick), caption, 30, kInk);
}

struct Screen {
    SceneObject* canvas;
    CourseScreen* screen;
};

void BuildHud(eng::Scene& s, SceneUi& ui, SceneObject* canvas, GameManager& gm, LevelManager& lm, CourseScreen& cs) {
    // Anchors run from {0, 0} at the bottom left to {1, 1} at the top right, and offsets grow
    // right and up. From the top left corner, {50, -50} therefore moves into the screen.
    ui.Control("Home", canvas, {0, 1}, {50, -50}, {64, 64}, "home", kWhite, [&cs] { cs.Home(); });

    // The bar with the level on its left and the next on its right; hidden until play starts.
    // The bar's empty part is dark, so it does not melt into the pale road behind it; the
    // discs at its ends hold four digits.
    SceneObject* barObj = ui.Node("ProgressSlider", canvas, {0.5f, 1}, {0, -110}, {300, 20});
    auto* bar = barObj->AddComponent<eng::Slider>();
    bar->fillColor = Color::Rgb255(255, 92, 128);
    bar->backgroundColor = Color::Rgb255(30, 40, 70, 0.7f);
    gm.ProgressSlider = bar;
    // Each disc is 72 wide and centred 40 beyond the end of the bar, which leaves a gap of 4 and
    // reaches 76 outwards. Bar and discs together take 300 + 2 * 76 = 452 of the canvas's 540
    // units.
    ui.Picture("CLvlDisc", barObj, {0, 0.5f}, {-40, 0}, {72, 44}, "panel", kLauncherBody);
    lm.CLvlTxt = ui.Label("CLvlTxt", barObj, {0, 0.5f}, {-40, 0}, {64, 30}, "1", 20, kWhite, true);
    ui.Picture("NlvlDisc", barObj, {1, 0.5f}, {40, 0}, {72, 44}, "panel", kWhite);
    lm.NlvlTxt = ui.Label("NlvlTxt", barObj, {1, 0.5f}, {40, 0}, {64, 30}, "2", 20, kInk, true);
    // The discs and their labels are children of the bar's object, so this hides them with it.
    barObj->SetActive(false);

    SceneObject* gems = ui.Node("Diamonds", canvas, {1, 1}, {-80, -50}, {136, 48});
    ui.Picture("DiamondsBack", gems, {0.5f, 0.5f}, {0, 0}, {136, 48}, "panel", kShadeLight);
    eng::Image* gem = ui.Picture("diaIcon", gems, {0, 0.5f}, {24, 0}, {30, 30}, "course_diamond", kGem);
    gm.diaCountTxt = ui.Label("diaCountTxt", gems, {0.5f, 0.5f}, {18, 0}, {84, 32}, "0", 26, kWhite, true);
    // The animation sits on the icon's object, so the gem pops while the count beside it stays
    // still. The clip starts and ends at scale 1, so the icon is back at its own size after a full
    // run.
    auto* pop = gem->gameObject().AddComponent<eng::Animation>();
    pop->clips.push_back(builders::ScaleClip("diaPop", {{0.0f, 1.0f}, {0.1f, 1.4f}, {0.3f, 1.0f}}, eng::AnimTrack::RectScale));
    gm.diaAnim = pop;
    (void)s;
}

void BuildStartPanel(SceneUi& ui, SceneObject* canvas, GameManager& gm, LevelManager& lm, BallLauncher& bl) {
    // Not a fading panel: it must let the first touch through to the course.
    SceneObject* start = ui.Stretch("StartPanel", canvas);
    // Over the empty road before the launcher, not over the obstacles far ahead.
    ui.Picture("StageBack", start, {0.5f, 0.5f}, {0, -40}, {400, 90}, "panel", kShadeLight);
    lm.StageTxt = ui.Label("StageTxt", start, {0.5f, 0.5f}, {0, -40}, {380, 64}, "STAGE 1", 50, kWhite, true);
    gm.StartPanel = start;

    // The hint hangs from the canvas, not from StartPanel, so each of the two can be shown or
    // hidden without the other.
    SceneObject* hint = ui.Node("TutoPanel", canvas, {0.5f, 0}, {0, 100}, {420, 130});
    ui.Picture("TutoBack", hint, {0.5f, 0.5f}, {0, 0}, {420, 130}, "panel", kShadeLight);
    ui.Picture("TutoHand", hint, {0, 0.5f}, {66, 0}, {80, 80}, "hand", kWhite);
    ui.Label("TutoTxt", hint, {0.5f, 0.5f}, {46, 0}, {300, 100}, "HOLD TO FIRE\nDRAG TO STEER", 28, kWhite, true);
    bl.TutoPanel = hint;

    eng::Text* count = ui.Label("CountTxt", canvas, {0.5f, 0.5f}, {0, 60}, {200, 160}, "3", 120, kWhite, true);
    // Hidden at first; the launcher holds the label through CountTxt, and the "3" is just its
    // opening text.
    count->gameObject().SetActive(false);
    bl.CountTxt = count;
}

// Returns the panel's object for the caller to fill. What is added to it becomes a child of the
// FadePanel, so the panel's one alpha fades the title and the controls together.
SceneObject* EndPanel(SceneUi& ui, SceneObject* canvas, const std::string& name, const std::string& title,
                      Color titleColor) {
    eng::FadePanel* panel = ui.Panel(name, canvas, kShadeLight, false, 0);
    SceneObject* o = &panel->gameObject();
    ui.Label(name + "Title", o, {0.5f, 0.5f}, {0, 190}, {480, 80}, title, 50, titleColor, true);
    return o;
}

void BuildEndPanels(SceneUi& ui, SceneObject* canvas, GameManager& gm, LevelManager& lm, CourseScreen& cs) {
    SceneObject* over = EndPanel(ui, canvas, "GOPanel", "CRASHED!", Color::Rgb255(255, 120, 120));
    // Said when a skip is refused, between the title and the controls.
    eng::Text* short_ = ui.Label("SkipShortTxt", over, {0.5f, 0.5f}, {0, 116}, {480, 40}, "", 26,
                                 Color::Rgb255(255, 214, 64), true);
    // The line spans heights 96 to 136, between the title's lower edge at 150 and the top of RETRY
    // at 82, so showing it moves nothing else.
    short_->gameObject().SetActive(false);
    gm.SkipShortTxt = short_;
    PanelControl(ui, over, "Reload", {0, 40}, {300, 84}, kGo, "RETRY", [&gm] { gm.Reload(); });
    // The price beside the caption: a skip spends five diamonds.
    eng::Button* skip = PanelControl(ui, over, "SkipLvl", {0, -70}, {300, 84}, kButton, "", [&gm] { gm.SkipLvl(); });
    // The number comes from kSkipCost, so the caption follows the constant. The label ends 45 to
    // the right of the centre and the gem starts at 55, so they stay apart inside the 300 wide
    // control.
    ui.Label("SkipLvl caption", &skip->gameObject(), {0.5f, 0.5f}, {-20, 0}, {130, 84},
             "SKIP  " + std::to_string(kSkipCost), 30, kInk, true);
    ui.Picture("SkipGem", &skip->gameObject(), {0.5f, 0.5f}, {70, 0}, {30, 30}, "course_diamond", kGem);
    // It builds the stage again and waits on its start, which is what the caption says.
    PanelControl(ui, over, "BackM", {0, -180}, {300, 84}, kButton, "BACK TO START", [&gm] { gm.BackM(); });
    PanelControl(ui, over, "GOHome", {0, -290}, {300, 84}, kButton, "HOME", [&cs] { cs.Home(); });
    gm.GOPanel = over;

    SceneObject* done = EndPanel(ui, canvas, "FinishPanel", "STAGE CLEAR!", kHighlight);
    ui.Picture("FinishStar", done, {0.5f, 0.5f}, {0, 80}, {110, 110}, "star", kHighlight);
    // This control goes through the game manager, while the one below calls the level manager
    // directly.
    PanelControl(ui, done, "ReloadNext", {0, -60}, {300, 84}, kGo, "NEXT LEVEL", [&gm] { gm.ReloadNext(); });
    // The same next level, with no wait on its start.
    PanelControl(ui, done, "NextLevel", {0, -170}, {300, 84}, kButton, "PLAY NEXT NOW", [&lm] { lm.NextLevel(); });
    PanelControl(ui, done, "FinishHome", {0, -280}, {300, 84}, kButton, "HOME", [&cs] { cs.Home(); });
    gm.FinishPanel = done;
}

}  // namespace

// Fills an empty scene. The order matters: managers, camera, launcher, screen component, then the
// canvas contents, since the later steps use pointers made by the earlier ones.
void BuildBallCourseScene(eng::Scene& s, std::shared_ptr<const CourseContent> content) {
    s.System<eng::UiSystem>();
    s.System<eng::PointerDispatch>();
    s.System<eng::PhysicsWorld>();

    SceneObject* gmObj = s.CreateObject("GameManager");
    auto* gm = gmObj->AddComponent<GameManager>();
    SceneObject* lmObj = s.CreateObject("LevelManager");
    auto* lm = lmObj->AddComponent<LevelManager>();
    lm->gm = gm;
    // Null content is accepted: the level manager then keeps the lists it was constructed with.
    if (content) {
        lm->levels = content->levels;
        lm->CTier1 = content->CTier1;
        lm->CTier2 = content->CTier2;
        lm->CTier3 = content->CTier3;
        lm->Blacks = content->Blacks;
        lm->finishLine = content->finishLine;
        lm->diaP = content->diaP;
    }

    BuildRoad(s);
    FollowPlayer* follow = BuildCamera(s);
    gm->cam = follow->gameObject().GetComponent<eng::Camera>();
    const Launcher launcher = BuildLauncher(s, *follow, *gm);
    gm->Bl = launcher.bl;
    gm->cylinder.cylinderPref = CylinderTemplate();

    // One inactive burst shared by the game manager and the course screen, which both get a
    // pointer to this same object.
    SceneObject* finishFx = s.CreateObject("LvlEndPart");
    Burst(finishFx, 60, 7, 0.3f, kHighlight, Color::Rgb255(255, 92, 128, 0))->duration = 1.5f;
    finishFx->SetActive(false);
    gm->LvlEndPart = finishFx;

    // The counting targets' bars sit under every control.
    SceneObject* courseCanvas = s.CreateObject(kCourseCanvasName);
    auto* cc = courseCanvas->AddComponent<eng::Canvas>();
    cc->expand = true;
    cc->sortingOrder = -1;

    SceneUi ui(s);
    SceneObject* canvasObj = s.CreateObject("Canvas");
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    // The offsets and sizes in the three panel builders are in these units. The lowest end
    // control, centred at -290 and 84 tall, ends at -332, well above the lower edge at -480.
    canvas->referenceResolution = {540, 960};
    canvas->expand = true;

    // Made before the HUD and the end panels, because their HOME controls capture a reference to
    // it.
    SceneObject* screenObj = s.CreateObject("CourseScreen");
    auto* cs = screenObj->AddComponent<CourseScreen>();
    cs->homeScene = kCourseHomeScene;
    cs->launcher = launcher.bl;
    cs->gm = gm;
    cs->LvlEndPart = finishFx;
    // The course_ names must match the clips that RegisterBallCourseLooks adds to the engine's
    // content.
    cs->shotSound = builders::Sound(s, screenObj, "shotSound", "course_shot", 0.35f);
    cs->hitSound = builders::Sound(s, screenObj, "hitSound", "course_hit", 0.6f);
    cs->gemSound = builders::Sound(s, screenObj, "gemSound", "course_gem", 0.8f);
    cs->crashSound = builders::Sound(s, screenObj, "crashSound", "course_crash", 0.9f);
    cs->finishSound = builders::Sound(s, screenObj, "finishSound", "course_finish", 0.8f);

    BuildStartPanel(ui, canvasObj, *gm, *lm, *launcher.bl);
    BuildHud(s, ui, canvasObj, *gm, *lm, *cs);
    BuildEndPanels(ui, canvasObj, *gm, *lm, *cs);
    // BuildEndPanels sets gm->GOPanel, so this copy has to come after it; taken earlier, it would
    // miss the panel.
    cs->GOPanel = gm->GOPanel;
}

}  // namespace ballcourse
