// The course's flow in small hand-built scenes: the camera's follow and shake, the wider view
// on tall screens, the start, the progress bar, the finish and crash panels, diamonds and the
// skip, the reloads and what the next load builds from the stored keys, and the thrown cylinder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenPoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/ballcourse/BallLauncher.h"
#include "game/ballcourse/CourseStart.h"
#include "game/ballcourse/CylinderManager.h"
#include "game/ballcourse/FollowPlayer.h"
#include "game/ballcourse/GameManager.h"
#include "game/ballcourse/LevelManager.h"
#include "game/common/PrefKeys.h"
#include "game/ballcourse/BallCourseKeys.h"
#include "platform/InputEvent.h"

namespace {

using namespace ballcourse;
using eng::Scene;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using Lines = std::vector<std::string>;
using Type = plat::InputEvent::Type;

// Where the launcher stands when the scene is built. With the hand-made finish at 60 this leaves a
// run of 50, the length the progress bar test expects.
constexpr float kLauncherStartZ = 10;
constexpr float kHandMadeFinishZ = 60;
constexpr int kTier1 = 12, kTier2 = 10, kTier3 = 5, kBlacks = 4;

// Takes over the log sink for as long as it lives and sorts the lines: warnings into one list,
// lines of other levels into infos. The sink holds a pointer to this object, so the object must
// stay where it was built until its destructor puts the former sink back. Lines logged before it
// exists are not recorded, so where a test creates it decides what is counted.
struct Logged {
    Logged() {
        previous = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            (level == eng::LogLevel::Warning ? warnings : infos).emplace_back(line);
        });
    }
    ~Logged() { eng::Log::SetSink(previous); }
    Lines infos, warnings;
    eng::Log::Sink previous;
};

// Gives a template that creates a bare object with no components. The name is captured by value
// because the template is run long after this call has returned.
eng::ObjectTemplate Named(const std::string& name) {
    return {name, [name](Scene& s, SceneObject* parent) { return s.CreateObject(name, parent); }};
}

// Numbers the templates from 0, so List("Black", 4) yields Black0 to Black3. Placed() recognises
// chunks by these prefixes, so a new prefix has to be added there too.
std::vector<eng::ObjectTemplate> List(const std::string& prefix, int n) {
    std::vector<eng::ObjectTemplate> out;
    for (int i = 0; i < n; ++i) out.push_back(Named(prefix + std::to_string(i)));
    return out;
}

// A hand-made level: a decoy, then its finish ahead of the launcher, then a second "Finish"
// that must not be taken.
eng::ObjectTemplate HandMade(int n) {
    // The number in the name lets a test tell by level->name which level was built.
    const std::string name = "Level" + std::to_string(n);
    return {name, [name](Scene& s, SceneObject* parent) {
                SceneObject* root = s.CreateObject(name, parent);
                s.CreateObject("Floor", root);
                SceneObject* finish = s.CreateObject("LevelFinish", root);
                finish->tag = kFinishTag;
                finish->transform.localPosition = {0, 0, kHandMadeFinishZ};
                SceneObject* late = s.CreateObject("LateFinish", root);
                late->tag = kFinishTag;
                // Far beyond the first finish, so a mix-up shows in the numbers: measured from 10
                // the run would be 490 long instead of 50.
                late->transform.localPosition = {0, 0, 500};
                return root;
            }};
}

// The course scene as its builder would make it: camera with its follow, the panels, the bar,
// the launcher, the cylinder, the level builder; a skip button over the top quarter.
struct Course {
    // Registers the scene's builder without loading anything, so a test can fill prefs first and
    // then call Load(). The builder runs again at each load of "Course" and overwrites the
    // pointers kept in this struct, while prefs lives on; that is how a test sees what one load
    // leaves for the next. Since engine and builder both point into this object, it must not be
    // moved.
    explicit Course(Vec2 screen = {540, 960}) : prefs(eng::Prefs::InMemory()) {
        engine.prefs = &prefs;
        engine.input().screenWidth = static_cast<int>(screen.x);
        engine.input().screenHeight = static_cast<int>(screen.y);
        engine.RegisterScene("Course", [this, screen](Scene& s) {
            // Counts how often the scene was built, which is how the tests tell a real reload from
            // a request that was refused.
            ++loads;
            s.System<eng::PhysicsWorld>();
            SceneObject* camObj = s.CreateObject("Main Camera");
            // The launcher is put at z 10 below, so the camera begins 8 behind it. The follow test
            // relies on this gap.
            camObj->transform.localPosition = {0, 13, 2};
            camObj->transform.localRotation = eng::EulerDegrees(40, 0, 0);
            cam = camObj->AddComponent<eng::Camera>();
            cam->orthographic = false;
            cam->aspect = screen.x / screen.y;
            follow = camObj->AddComponent<FollowPlayer>();

            SceneObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<eng::Canvas>();
            // Panels begin with alpha 0, so a fade can be seen rising from nothing to 1. The flag
            // sets whether the panel is active when the scene opens.
            auto panel = [&](const std::string& name, bool on) {
                SceneObject* p = s.CreateObject(name, canvas);
                p->AddComponent<eng::RectTransform>();
                p->AddComponent<eng::FadePanel>()->alpha = 0;
                p->SetActive(on);
                return p;
            };
            SceneObject* startPanel = panel("StartPanel", true);
            SceneObject* goPanel = panel("GOPanel", false);
            SceneObject* finishPanel = panel("FinishPanel", false);
            SceneObject* bar = s.CreateObject("ProgressSlider", canvas);
            bar->AddComponent<eng::RectTransform>()->anchoredPosition = {0, -60};
            auto* slider = bar->AddComponent<eng::Slider>();
            bar->SetActive(false);
            SceneObject* dia = s.CreateObject("diaCountTxt", canvas);
            dia->AddComponent<eng::RectTransform>();
            auto* diaTxt = dia->AddComponent<eng::Text>();
            auto* anim = dia->AddComponent<eng::Animation>();
            // The clip needs no content of its own: the diamond test asks by name whether it is
            // playing.
            anim->clips.push_back({"DiaPop", 0.5f, {}});
            SceneObject* skip = s.CreateObject("SkipLvl", canvas);
            auto* rt = skip->AddComponent<eng::RectTransform>();
            // With a zero sizeDelta the rectangle is exactly what the anchors span: full width,
            // from three quarters of the height to the top. On the default 540 by 960 screen that
            // is y 720 to 960. The throw test's drags run between y 300 and 600 and so stay clear
            // of it.
            rt->anchorMin = {0, 0.75f};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {0, 0};

            SceneObject* l = s.CreateObject("Launcher");
            l->tag = kPlayerTag;
            l->transform.localPosition = {0, 0.34f, kLauncherStartZ};
            SceneObject* muzzle = s.CreateObject("LaunchPos", l);
            launcher = l->AddComponent<BallLauncher>();
            launcher->cam = follow;
            launcher->PTp = &l->transform;
            launcher->LaunchPos = &muzzle->transform;
            launcher->Ball = Named("Ball");
            launcher->BallPart = Named("Burst");
            // Launcher and follow refer to each other, so this half of the link has to wait until
            // the launcher exists.
            follow->player = &l->transform;

            SceneObject* part = s.CreateObject("LvlEndPart");
            part->SetActive(false);

            SceneObject* g = s.CreateObject("GameManager");
            gm = g->AddComponent<GameManager>();
            launcher->gm = gm;
            gm->Bl = launcher;
            gm->StartPanel = startPanel;
            gm->ProgressSlider = slider;
            gm->GOPanel = goPanel;
            gm->FinishPanel = finishPanel;
            gm->LvlEndPart = part;
            gm->diaCountTxt = diaTxt;
            gm->diaAnim = anim;
            gm->cam = cam;
            gm->cylinder.cylinderPref = {"Cylinder", [](Scene& sc, SceneObject* parent) {
                                             SceneObject* o = sc.CreateObject("Cylinder", parent);
                                             o->AddComponent<eng::CylinderCollider>();
                                             auto* rb = o->AddComponent<eng::Rigidbody>();
                                             // Without gravity nothing pulls the cylinder down
                                             // before or after a throw.
                                             rb->useGravity = false;
                                             rb->mass = 2;
                                             o->AddComponent<CylinderManager>();
                                             return o;
                                         }};
            // The handler reads gm when it is clicked, not when it is set, so it reaches the
            // manager of the latest load.
            skip->AddComponent<eng::Button>()->onClick = [this] { gm->SkipLvl(); };

            SceneObject* lmObj = s.CreateObject("LevelManager");
            lm = lmObj->AddComponent<LevelManager>();
            lm->gm = gm;
            // Fills the list so that a level's index equals the number in its name. Numbers from
            // kFirstGeneratedLevel on have no entry here; those courses are put together from the
            // chunk lists below.
            for (int i = 0; i < kFirstGeneratedLevel; ++i) lm->levels.push_back(HandMade(i));
            lm->finishLine = Named("FinishLine");
            lm->diaP = Named("Diamond");
            lm->Blacks = List("Black", kBlacks);
            lm->CTier1 = List("T1-", kTier1);
            lm->CTier2 = List("T2-", kTier2);
            lm->CTier3 = List("T3-", kTier3);
            // Walks over pairs of a field's address and an object name, so the three labels share
            // one piece of set-up code.
            for (auto [field, name] : {std::pair{&lm->CLvlTxt, "CLvlTxt"}, {&lm->NlvlTxt, "NlvlTxt"},
                                       {&lm->StageTxt, "StageTxt"}}) {
                SceneObject* t = s.CreateObject(name, canvas);
                t->AddComponent<eng::RectTransform>();
                *field = t->AddComponent<eng::Text>();
            }
        });
    }
    // Builds the scene, then runs one frame so that the components' start code has run before a
    // test looks at anything. Keys the start reads must be stored before this call. The return
    // type has to stay void because a fatal gtest assertion returns without a value.
    void Load() {
        ASSERT_TRUE(engine.LoadSceneNow("Course"));
        engine.StepFrame();
    }
    Scene& scene() { return *engine.activeScene(); }
    // Finds inactive objects too, which the tests need for hidden panels. The name must exist, as
    // the result is dereferenced unchecked. A reload creates new objects, so fetch the reference
    // again after one.
    SceneObject& Obj(const std::string& name) { return *scene().FindAny(name); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.StepFrame();
    }
    // Queues one event and runs one frame, so a press, a move and a release fall on three
    // successive frames. Tests that count frames after a release must remember that the release
    // frame has already run.
    void Touch(Type type, Vec2 at) {
        plat::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        engine.QueueEvent(e);
        engine.StepFrame();
    }
    // What the level builder placed: names and z of the chunks, black chunks and finish line.
    std::vector<std::string> Placed() {
        std::vector<std::string> out;
        for (auto& o : scene().objects()) {
            const std::string& n = o->name;
            // Destroyed objects can still be in the list, and children belong to a level already
            // named by its root. Without the parent check "LevelFinish" would match the "Level"
            // prefix as well.
            if (o->destroyed() || o->parent()) continue;
            if (n.rfind("T1-", 0) == 0 || n.rfind("T2-", 0) == 0 || n.rfind("T3-", 0) == 0 || n.rfind("Black", 0) == 0 || n == "FinishLine" || n.rfind("Level", 0) == 0)
                out.push_back(n + "@" + std::to_string(static_cast<int>(o->transform.localPosition.z)));
        }
        return out;
    }
    int Count(const std::string& name) {
        int n = 0;
        // Adds 1 or 0 per object. Leaving out destroyed ones lets a test see that a replaced
        // cylinder is gone and not merely joined by a second.
        for (auto& o : scene().objects()) n += o->name == name && !o->destroyed();
        return n;
    }
    int Get(const char* key) { return prefs.GetInt(key); }

    eng::Engine engine;
    eng::Prefs prefs;
    int loads = 0;
    eng::Camera* cam = nullptr;
    FollowPlayer* follow = nullptr;
    BallLauncher* launcher = nullptr;
    GameManager* gm = nullptr;
    LevelManager* lm = nullptr;
};

// ---- the camera ---------------------------------------------------------------------------

TEST(FollowPlayer, FollowsAtAFixedHeightAndDistanceOnlyWhileAskedAndNeverTurns) {
    Course c;
    // Set to another value on purpose, so that the 30 checked after the load must come from the
    // scene's own start.
    c.engine.targetFrameRate = 60;
    c.Load();
    // Other tests turn seconds into frames at this rate: 1.2 s is 36 frames and 2 s is 60. A
    // change here shifts all of those counts.
    EXPECT_EQ(c.engine.targetFrameRate, 30);
    EXPECT_EQ(c.follow->camTp, &c.Obj("Main Camera").transform);
    const eng::Quat turned = c.Obj("Main Camera").transform.rotation();

    c.launcher->PTp->localPosition = {2.5f, 0.34f, 30};
    c.Step();
    EXPECT_EQ(c.Obj("Main Camera").transform.position(), Vec3(0, 13, 2)) << "not following before play";

    c.launcher->Starting();
    EXPECT_TRUE(c.follow->moveCam);
    c.Step();
    const Vec3 at = c.Obj("Main Camera").transform.position();
    EXPECT_FLOAT_EQ(at.x, 0) << "the camera keeps to the middle whatever the launcher's x";
    EXPECT_FLOAT_EQ(at.y, 13);
    // The gap of 8 from the scene's set-up is kept: 30 - 8 = 22.
    EXPECT_FLOAT_EQ(at.z, 22);
    EXPECT_EQ(c.Obj("Main Camera").transform.rotation(), turned);

    c.follow->moveCam = false;
    // A camera that still followed would go to 42; it has to stay at 22.
    c.launcher->PTp->localPosition.z = 50;
    c.Step();
    EXPECT_FLOAT_EQ(c.Obj("Main Camera").transform.position().z, 22);
}

TEST(FollowPlayer, AShakeMovesTheCameraOnEightFramesWithinItsFallingAmplitudeThenRestoresIt) {
    Course c;
    c.Load();
    eng::Transform& t = c.Obj("Main Camera").transform;
    const Vec3 home = t.position();
    const eng::Quat turned = t.rotation();
    c.follow->DoShake();
    // The first sample is taken before any frame runs and is index 0, so the loop below fills
    // indexes 1 to 12.
    std::vector<float> offsets{glm::length(t.position() - home)};
    c.follow->DoShake();  // ignored while one runs
    for (int i = 0; i < 12; ++i) {
        c.Step();
        offsets.push_back(glm::length(t.position() - home));
        // Asks again in the middle of the shake, after sample 4. If this restarted it, the offsets
        // would rise above the falling limit or last beyond sample 7.
        if (i == 3) c.follow->DoShake();
    }
    // The limit falls by 0.02 a frame, from 0.15 at sample 0 to 0.01 at sample 7. The small extra
    // allows for float rounding.
    for (int i = 0; i < 8; ++i) EXPECT_LE(offsets[i], 0.15f - 0.02f * i + 1e-5f) << "frame " << i;
    float moved = 0;
    // A camera that never moved would pass the upper limits, so the sum over the eight samples
    // must show real movement. One sample alone may be small.
    for (int i = 0; i < 8; ++i) moved += offsets[i];
    EXPECT_GT(moved, 0.05f) << "the camera did shake";
    // Compared with exact zero, since the camera must return to its stored position and not just
    // close to it; otherwise repeated shakes could let it drift.
    for (std::size_t i = 8; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], 0) << "restored on frame " << i;
    EXPECT_EQ(t.rotation(), turned);
    EXPECT_FALSE(c.follow->isShakeRunning);

    c.follow->DoShake();  // a new one after the end runs again
    EXPECT_TRUE(c.follow->isShakeRunning);
}

// ---- scene start --------------------------------------------------------------------------

TEST(GameManager, TallScreensGetAWiderViewAndALowerBar) {
    // The second case pins the border: a width to height ratio of 0.53 still gets the wider view.
    // The builder never sets fieldOfView, so the 60 of the third case is the camera's own starting
    // value.
    struct Case {
        Vec2 screen;
        float fov;
        Vec2 bar;
    } cases[] = {
        {{1080, 2040}, 70, {0, -115}},  // 0.529
        {{1060, 2000}, 70, {0, -115}},  // exactly 0.53
        {{1080, 1920}, 60, {0, -60}},   // 0.5625: left as the scene has it
    };
    for (const auto& k : cases) {
        Course c(k.screen);
        c.Load();
        EXPECT_FLOAT_EQ(c.cam->fieldOfView, k.fov) << k.screen.x << "x" << k.screen.y;
        EXPECT_EQ(c.Obj("ProgressSlider").GetComponent<eng::RectTransform>()->anchoredPosition, k.bar);
    }
}

TEST(GameManager, StartsWaitingWithStoredDiamondsAndOneCylinderThenPlaysOnStartGame) {
    Course c;
    c.prefs.SetInt(PrefKeys::DiaCount, 6);
    c.Load();
    EXPECT_EQ(c.gm->diaCount, 6);
    EXPECT_EQ(c.Obj("diaCountTxt").GetComponent<eng::Text>()->text, "6");
    EXPECT_EQ(c.Count("Cylinder"), 1);
    EXPECT_EQ(c.gm->cylinder.Cylinder->transform.localPosition, Vec3(0, 0.2f, 12));
    EXPECT_NE(c.gm->cylinder.cm, nullptr);
    EXPECT_TRUE(c.Obj("StartPanel").activeSelf());
    EXPECT_FALSE(c.Obj("ProgressSlider").activeSelf());
    EXPECT_FALSE(c.launcher->started);

    // Started without a touch, the run holds for the count-in, then goes.
    c.gm->StartGame();
    EXPECT_FALSE(c.Obj("StartPanel").activeSelf());
    EXPECT_TRUE(c.Obj("ProgressSlider").activeSelf());
    EXPECT_TRUE(c.launcher->started);
    // Neither flag may be set yet: the expression is false just when both are false.
    EXPECT_FALSE(c.launcher->canMove || c.launcher->canFire);
    // The count-in in frames at 30 a second, plus two spare frames so that rounding does not
    // decide the result.
    c.Step(static_cast<int>(kCountInSeconds * 30) + 2);
    EXPECT_TRUE(c.launcher->started && c.launcher->canMove && c.launcher->canFire);
}

TEST(GameManager, TheProgressBarMeasuresFromTheStartToTheFinishAndFallsWhenTheLauncherGoesBack) {
    Course c;
    c.Load();  // level 0: finish at 60, launcher at 10
    auto* bar = c.Obj("ProgressSlider").GetComponent<eng::Slider>();
    EXPECT_FLOAT_EQ(c.gm->LvlEndDist, kHandMadeFinishZ - kLauncherStartZ);
    EXPECT_FLOAT_EQ(bar->maxValue, 50);
    EXPECT_FLOAT_EQ(bar->value(), 0);
    struct Step {
        float z, value;
    } steps[] = {{30, 20}, {60, 50}, {45, 35}, {70, 50}, {5, 0}};
    // The bar shows the distance covered, held between 0 and 50. At z 30 the finish is 30 away, so
    // 50 - 30 = 20. At 70 the launcher is past the finish and the bar stays at 50; at 5 it is
    // behind its start and the bar stays at 0. CurrentDist itself is not held: it becomes -10 and
    // 55 in those two steps.
    for (const auto& s : steps) {
        c.launcher->PTp->localPosition.z = s.z;
        c.Step();
        EXPECT_NEAR(bar->value(), s.value, 1e-4f) << "launcher at " << s.z;
        EXPECT_NEAR(c.gm->CurrentDist, kHandMadeFinishZ - s.z, 1e-4f);
    }
    c.gm->ResetSlider();  // a second reset measures afresh from where the launcher is
    // The last step left the launcher at z 5, so the new length is 60 - 5 = 55.
    EXPECT_FLOAT_EQ(bar->maxValue, 55);
}

// ---- ends of a level ----------------------------------------------------------------------

TEST(GameManager, AFinishStoresTheNextLevelOnceAndFadesInItsPanelAfterTheEffect) {
    Course c;
    c.prefs.SetInt(PrefKeys::LastLevel, 4);
    c.prefs.SetInt(PrefKeys::ez, 1);
    c.prefs.SetInt(PrefKeys::DiaCount, 3);
    c.Load();
    EXPECT_EQ(c.gm->currLevel, 4);
    const float camZ = c.cam->transform().position().z;
    c.gm->GameFinishCheck();
    c.gm->GameFinishCheck();  // a second finish contact in the same attempt
    // One step up from 4 despite the two calls. Without a guard against the second contact this
    // would be 6 and a level would be lost.
    EXPECT_EQ(c.Get(PrefKeys::LastLevel), 5);
    EXPECT_EQ(c.gm->currLevel, 5);
    // The finish stores 2, and the load that follows turns it into 3, as checked after ReloadNext
    // below.
    EXPECT_EQ(c.Get(PrefKeys::Restart), 2);
    EXPECT_EQ(c.Get(PrefKeys::ez), 0);
    EXPECT_EQ(c.Get(PrefKeys::DiaCount), 3);
    EXPECT_TRUE(c.Obj("LvlEndPart").activeSelf());
    EXPECT_EQ(c.Obj("LvlEndPart").transform.position(), Vec3(0, 0, camZ + 8.5f));

    auto& panel = c.Obj("FinishPanel");
    // At 30 frames a second 1.2 s is 36 frames, so 34 is still too early and the three frames
    // after it go just past the wait. That catches the fade part of the way, with alpha between 0
    // and 1.
    c.Step(34);
    EXPECT_FALSE(panel.activeSelf()) << "the panel waits 1.2 s";
    c.Step(3);
    ASSERT_TRUE(panel.activeSelf());
    float alpha = panel.GetComponent<eng::FadePanel>()->alpha;
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 1);
    c.Step(8);
    EXPECT_FLOAT_EQ(panel.GetComponent<eng::FadePanel>()->alpha, 1) << "about a quarter of a second";

    c.gm->ReloadNext();
    c.Step(2);  // the load, then its start
    EXPECT_EQ(c.loads, 2);
    EXPECT_EQ(c.lm->level->name, "Level5");
    EXPECT_EQ(c.Get(PrefKeys::Restart), 3);
    EXPECT_FALSE(c.launcher->started) << "the next level waits for the first touch";
    // Labels count from 1 while stored levels count from 0: level 5 reads as stage 6, with 7 as
    // the next.
    EXPECT_EQ(c.Obj("StageTxt").GetComponent<eng::Text>()->text, "STAGE 6");
    EXPECT_EQ(c.Obj("CLvlTxt").GetComponent<eng::Text>()->text, "6");
    EXPECT_EQ(c.Obj("NlvlTxt").GetComponent<eng::Text>()->text, "7");
}

TEST(GameManager, ACrashFadesInTheGameOverPanelAndStoresNothing) {
    Course c;
    c.prefs.SetInt(PrefKeys::LastLevel, 2);
    c.Load();
    // Read after the load, because the load itself writes this key. The later comparison then
    // covers the crash alone.
    const int restart = c.Get(PrefKeys::Restart);
    c.gm->GameOverCheck();
    auto& panel = c.Obj("GOPanel");
    EXPECT_TRUE(panel.activeSelf());
    // Nine frames are 0.3 s. The panel is active at once here, without the wait the finish panel
    // has.
    c.Step(9);
    EXPECT_FLOAT_EQ(panel.GetComponent<eng::FadePanel>()->alpha, 1);
    EXPECT_FALSE(c.Obj("FinishPanel").activeSelf());
    EXPECT_EQ(c.Get(PrefKeys::LastLevel), 2);
    EXPECT_EQ(c.Get(PrefKeys::Restart), restart);
}

TEST(GameManager, ADiamondCountsStoresShowsAndPops) {
    Course c;
    c.prefs.SetInt(PrefKeys::DiaCount, 2);
    c.Load();
    // Goes in through the launcher, so the test also covers its link to the manager, where the
    // count, the stored key, the label and the animation are updated.
    c.launcher->DiaCollected();
    EXPECT_EQ(c.gm->diaCount, 3);
    EXPECT_EQ(c.Get(PrefKeys::DiaCount), 3);
    EXPECT_EQ(c.Obj("diaCountTxt").GetComponent<eng::Text>()->text, "3");
    EXPECT_TRUE(c.Obj("diaCountTxt").GetComponent<eng::Animation>()->IsPlaying("DiaPop"));
}

TEST(GameManager, ASkipSpendsFiveDiamondsAndMovesOnOrOnlyShakesTheCamera) {
    // A skip costs 5: 7 leaves 2, exactly 5 is enough and leaves 0, and 4 is refused, so count and
    // level stay and the scene is not loaded a second time.
    struct Case {
        int diamonds;
        int leftAfter, levelAfter, restartAfter, loadsAfter;
        bool shook;
    } cases[] = {
        {7, 2, 4, 2, 2, false},
        {5, 0, 4, 2, 2, false},
        {4, 4, 3, 3, 1, true},
    };
    for (const auto& k : cases) {
        Course c;
        c.prefs.SetInt(PrefKeys::LastLevel, 3);
        c.prefs.SetInt(PrefKeys::DiaCount, k.diamonds);
        c.prefs.SetInt(PrefKeys::ez, 1);
        c.Load();
        const Vec2 on = *eng::ScreenPointOf(c.Obj("SkipLvl"));
        c.Touch(Type::PointerDown, on);
        c.Touch(Type::PointerUp, on);
        // Checked straight after the release, while a shake is still running; it lasts just eight
        // frames.
        EXPECT_EQ(c.follow->isShakeRunning, k.shook) << k.diamonds;
        // One more frame gives a requested load time to run before its results are read.
        c.Step();
        EXPECT_EQ(c.Get(PrefKeys::DiaCount), k.leftAfter) << k.diamonds;
        EXPECT_EQ(c.Get(PrefKeys::LastLevel), k.levelAfter) << k.diamonds;
        EXPECT_EQ(c.loads, k.loadsAfter) << k.diamonds;
        EXPECT_EQ(c.Get(PrefKeys::ez), 1) << "a skip leaves the easy mark";
        EXPECT_EQ(c.Obj("diaCountTxt").GetComponent<eng::Text>()->text, std::to_string(k.leftAfter));
        if (k.loadsAfter == 2) {
            EXPECT_EQ(c.lm->level->name, "Level" + std::to_string(k.levelAfter));
        }
        EXPECT_FALSE(c.launcher->started) << "a tap on the skip control does not start the run";
    }
}

TEST(GameManager, RetryPlaysAtOnceAndTheMenuWaitsBothOnTheSameLevel) {
    struct Case {
        bool retry;
        int restart;
        bool playing;
    } cases[] = {{true, 1, true}, {false, 3, false}};
    for (const auto& k : cases) {
        Course c;
        c.prefs.SetInt(PrefKeys::LastLevel, 8);
        c.Load();
        c.gm->GameOverCheck();
        if (k.retry)
            c.lm->NextLevel();
        else
            c.gm->BackM();
        // Has to be checked before the next frames, since the load replaces the value with 3 in
        // both cases. The stored 1 is what makes the new scene start playing at once; with 3 it
        // waits behind the start panel.
        EXPECT_EQ(c.Get(PrefKeys::Restart), k.restart);
        c.Step(2);  // the load, then its start
        EXPECT_EQ(c.loads, 2);
        ASSERT_NE(c.lm->level, nullptr);
        EXPECT_EQ(c.lm->level->name, "Level8");
        EXPECT_EQ(c.launcher->started, k.playing);
        EXPECT_EQ(c.Obj("StartPanel").activeSelf(), !k.playing);
        EXPECT_EQ(c.Get(PrefKeys::Restart), 3);
    }
}

// ---- what a load builds -------------------------------------------------------------------

TEST(LevelManager, AFreshInstallBuildsLevelZeroAtItsPlaceWithTheFirstFinishChild) {
    Course c;
    c.Load();
    ASSERT_NE(c.lm->level, nullptr);
    EXPECT_EQ(c.lm->level->name, "Level0");
    // The level also holds a second object with the finish tag, so comparing addresses proves that
    // the first one was taken.
    EXPECT_EQ(c.gm->LvlEnd, &c.Obj("LevelFinish").transform);
    EXPECT_EQ(c.Get(PrefKeys::Restart), 3);
    EXPECT_FALSE(c.launcher->started);
    EXPECT_EQ(c.Obj("StageTxt").GetComponent<eng::Text>()->text, "STAGE 1");
}

TEST(LevelManager, GeneratedLevelsStartAtSeventeenAndARetryRebuildsTheSameChunks) {
    Course c;
    c.prefs.SetInt(PrefKeys::LastLevel, 17);
    c.prefs.SetInt(PrefKeys::Restart, 2);
    c.Load();
    // Level 17 is generated, so no hand-made level object is kept.
    EXPECT_EQ(c.lm->level, nullptr);
    const auto first = c.Placed();
    ASSERT_EQ(c.lm->chunkNum, 5);
    // Five chunks put the finish at 155 and four put it at 128, as the easy course shows, so a
    // chunk takes up 27 along z.
    EXPECT_EQ(first.back(), "FinishLine@155");
    EXPECT_EQ(c.gm->LvlEnd, &c.Obj("FinishLine").transform);
    EXPECT_FLOAT_EQ(c.gm->LvlEndDist, 155 - kLauncherStartZ);
    const int diamonds = c.Count("Diamond");
    // The number of diamonds may vary from course to course, so both values are accepted.
    EXPECT_TRUE(diamonds == 1 || diamonds == 2) << diamonds;
    EXPECT_EQ(c.Get(PrefKeys::Restart), 3);
    EXPECT_EQ(c.Get(kCourseLevelKey), 17);
    EXPECT_EQ(c.Obj("StageTxt").GetComponent<eng::Text>()->text, "STAGE 18");

    c.gm->Reload();
    c.Step(2);  // the load, then its start
    EXPECT_EQ(c.Placed(), first) << "a retry rebuilds the same chunks in the same places";
    EXPECT_TRUE(c.launcher->started);
    // Going back to the menu differs from the retry above only in that the run does not start; the
    // chunks must come out the same a third time.
    c.gm->BackM();
    c.Step(2);  // the load, then its start
    EXPECT_EQ(c.Placed(), first);
    EXPECT_FALSE(c.launcher->started);
}

TEST(LevelManager, AfterAFinishTheNextGeneratedLevelIsNewEvenWhenRetried) {
    // Finishing 16 or 17 and then retrying must not rebuild the record of the level before.
    for (int from : {16, 17}) {
        Course c;
        // From 16 the next level is the first generated one, with no course recorded yet. From 17
        // the record of level 17 already exists and must not be reused for 18.
        c.prefs.SetInt(PrefKeys::LastLevel, from);
        c.Load();
        c.gm->GameFinishCheck();
        // Called straight after the finish, without ReloadNext, so the retry meets a level number
        // that has just moved on. The course has to be made new and the run must still start at
        // once.
        c.gm->Reload();
        c.Step(2);  // the load, then its start
        EXPECT_EQ(c.gm->currLevel, from + 1);
        EXPECT_EQ(c.Get(kCourseLevelKey), from + 1) << "a course was made for the new level";
        EXPECT_EQ(c.Count("FinishLine"), 1);
        EXPECT_TRUE(c.launcher->started);
        EXPECT_EQ(c.Get(PrefKeys::Restart), 3);
    }
}

TEST(LevelManager, AnEasyCourseHasFourChunksAndItsFinishAt128) {
    Course c;
    c.prefs.SetInt(PrefKeys::LastLevel, 20);
    c.prefs.SetInt(PrefKeys::Restart, 2);
    // With this stored value the new course comes out easy: one chunk fewer, so the finish moves
    // from 155 to 155 - 27 = 128.
    c.prefs.SetInt(PrefKeys::difficulty, 11);
    c.Load();
    EXPECT_TRUE(c.lm->ez);
    EXPECT_EQ(c.lm->chunkNum, 4);
    EXPECT_EQ(c.Placed().back(), "FinishLine@128");
    EXPECT_EQ(c.Get(PrefKeys::ez), 1);
}

TEST(LevelManager, BadStoredValuesBuildAPlayableCourseWithOneWarning) {
    struct Case {
        int lastLevel, restart, tierCode, row;
        std::string built;
    } cases[] = {
        {-4, 0, 0, 0, "Level0@0"},      // a level below 0
        {18, 3, 7, 0, "FinishLine@128"},  // a tier code beyond 0 to 2: that chunk left out
        {18, 1, 0, 99, "FinishLine@155"}, // an index beyond its list
    };
    for (const auto& k : cases) {
        Course c;
        c.prefs.SetInt(PrefKeys::LastLevel, k.lastLevel);
        c.prefs.SetInt(PrefKeys::Restart, k.restart);
        // Marks the stored course as belonging to this level, so the load reads the odd values
        // below instead of making a fresh course over them.
        c.prefs.SetInt(kCourseLevelKey, k.lastLevel);
        c.prefs.SetInt(PrefKeys::TierChunk(2), k.tierCode);
        c.prefs.SetInt(PrefKeys::RowChunk(2), k.row);
        // Created before the load because the warning is given while the scene is being built.
        Logged log;
        c.Load();
        const auto placed = c.Placed();
        ASSERT_FALSE(placed.empty());
        // A chunk that is left out leaves no gap: the finish moves up by 27 to 128. An index
        // beyond its list still gives a chunk, so the finish stays at 155.
        EXPECT_EQ(placed.back(), k.built) << k.lastLevel << " " << k.tierCode << " " << k.row;
        // Exactly one: the bad value must be reported, but not again for each chunk or each read.
        EXPECT_EQ(log.warnings.size(), 1u) << k.lastLevel << " " << k.tierCode << " " << k.row;
    }
}

TEST(LevelManager, AMissingHandMadeLevelBuildsTheLastOneWithAWarning) {
    Course c;
    c.prefs.SetInt(PrefKeys::LastLevel, 12);
    Logged log;
    c.Load();
    // Shortened after the load, so the load itself finds level 12 and must not warn. The direct
    // call then meets a list ending at index 4 and falls back to that entry.
    c.lm->levels.resize(5);
    c.lm->Level(12);
    EXPECT_EQ(c.lm->level->name, "Level4");
    EXPECT_EQ(log.warnings.size(), 1u);
}

// ---- the thrown cylinder ------------------------------------------------------------------

TEST(GameManager, AReleaseThrowsTheCylinderAgainstTheDragAndReplacesItTwoSecondsLater) {
    // The throw goes against the drag, with screen y mapped to world z. A drag from y 600 to 300
    // is -300, which gives +z; one from x 400 to 100 gives +x. A tap has no direction and so adds
    // no speed, yet it still counts as a throw and has the cylinder replaced.
    struct Case {
        Vec2 from, to;
        Vec3 direction;
    } cases[] = {
        {{270, 600}, {270, 300}, {0, 0, 1}},   // down the screen: forward
        {{400, 500}, {100, 500}, {1, 0, 0}},   // to the left: +x
        {{270, 500}, {270, 500}, {0, 0, 0}},   // a tap: no push, still a throw
    };
    for (const auto& k : cases) {
        Course c;
        c.Load();
        SceneObject* first = c.gm->cylinder.Cylinder;
        // Set up after the load so that the single "shot" line is all the list may hold.
        Logged log;
        c.Touch(Type::PointerDown, k.from);
        c.Touch(Type::PointerMove, k.to);
        c.Touch(Type::PointerUp, k.to);
        EXPECT_EQ(log.infos, Lines{"shot"});
        c.Step();
        const Vec3 v = first->GetComponent<eng::Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, k.direction.x * 250, 1) << k.from.x << "," << k.from.y;
        EXPECT_NEAR(v.z, k.direction.z * 250, 1) << k.from.x << "," << k.from.y;
        // With the frame above this makes 59 since the release, just short of the 60 that two
        // seconds take. The two frames after it pass that mark.
        c.Step(58);
        EXPECT_EQ(c.gm->cylinder.Cylinder, first);
        c.Step(2);
        // By now the old cylinder may be gone, so its pointer is only compared and no longer
        // followed.
        EXPECT_NE(c.gm->cylinder.Cylinder, first);
        EXPECT_EQ(c.Count("Cylinder"), 1);
    }
}

TEST(GameManager, ATapOnAPanelControlThrowsNothing) {
    Course c;
    c.prefs.SetInt(PrefKeys::DiaCount, 0);
    c.Load();
    SceneObject* first = c.gm->cylinder.Cylinder;
    Logged log;
    const Vec2 on = *eng::ScreenPointOf(c.Obj("SkipLvl"));
    c.Touch(Type::PointerDown, on);
    // The same downward drag would throw the cylinder from open screen. Here the press began on
    // the control, and that has to rule out the throw even though the finger moves on.
    c.Touch(Type::PointerMove, on + Vec2(0, -200));
    c.Touch(Type::PointerUp, on + Vec2(0, -200));
    // Longer than the 61 frames after which a thrown cylinder has been replaced, so a throw that
    // logged nothing would still show up as a changed pointer.
    c.Step(70);
    EXPECT_TRUE(log.infos.empty());
    EXPECT_EQ(c.gm->cylinder.Cylinder, first);
}

}  // namespace
