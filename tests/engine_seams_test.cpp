// What the engine answers for every game alike: whether a touch began on a control (so world
// input ignores taps on buttons), the one screen point of an object that scripts, players and
// tests all touch, and the registry of players by scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenPoint.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "platform/InputEvent.h"

namespace {

using eng::Scene;
using eng::SceneObject;
using eng::Vec2;
using Type = plat::InputEvent::Type;

// Reads the raw touch every frame, as a drawing board or a launcher would.
class RawTouchReader : public eng::Component {
public:
    struct Seen {
        bool down, held, up, onControl;
    };
    std::vector<Seen> frames;
    void Update() override {
        const eng::Input& in = scene().engine().input();
        frames.push_back({in.PointerWentDown(), in.PointerHeld(), in.PointerWentUp(), in.PointerBeganOnControl()});
    }
};

// A button over the top half of a 540 x 960 screen, a box in the world below it.
struct ButtonOverWorld {
    eng::Engine engine;
    RawTouchReader* reader = nullptr;
    int clicks = 0;

    ButtonOverWorld() {
        engine.RegisterScene("Seams", [this](Scene& s) {
            SceneObject* cam = s.CreateObject("Main Camera");
            cam->transform.localPosition = {0, 10, 0};
            cam->transform.localRotation = eng::EulerDegrees(90, 0, 0);
            auto* c = cam->AddComponent<eng::Camera>();
            c->orthographic = true;
            c->orthographicSize = 5;
            SceneObject* box = s.CreateObject("Box");
            box->transform.localPosition = {0, 0, -2.5f};
            box->AddComponent<eng::BoxCollider>();
            SceneObject* canvas = s.CreateObject("Canvas");
            canvas->AddComponent<eng::Canvas>();
            SceneObject* button = s.CreateObject("Top", canvas);
            auto* rt = button->AddComponent<eng::RectTransform>();
            rt->anchorMin = {0, 0.5f};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {0, 0};
            button->AddComponent<eng::Button>()->onClick = [this] { ++clicks; };
            reader = s.CreateObject("Reader")->AddComponent<RawTouchReader>();
        });
        EXPECT_TRUE(engine.LoadSceneNow("Seams"));
        engine.StepFrame();
    }
    SceneObject& Obj(const std::string& name) { return *engine.activeScene()->FindAny(name); }
    void Touch(Type type, Vec2 at) {
        plat::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        engine.QueueEvent(e);
        engine.StepFrame();
    }
    // Down, one held frame, up, at one point: what the reader saw in those three frames.
    std::vector<RawTouchReader::Seen> Press(Vec2 at) {
        reader->frames.clear();
        Touch(Type::PointerDown, at);
        engine.StepFrame();
        Touch(Type::PointerUp, at);
        return reader->frames;
    }
};

TEST(TouchBeganOnControl, IsTrueForTheWholeTouchOnAButtonAndFalseForOneInTheWorld) {
    ButtonOverWorld w;
    const auto onButton = w.Press(*eng::ScreenPointOf(w.Obj("Top")));
    ASSERT_EQ(onButton.size(), 3u);
    EXPECT_TRUE(onButton[0].down && onButton[1].held && onButton[2].up);
    for (const auto& f : onButton) EXPECT_TRUE(f.onControl);
    EXPECT_EQ(w.clicks, 1);

    // The next touch starts in the world: the answer changes with its press, not before.
    const auto inWorld = w.Press(*eng::ScreenPointOf(w.Obj("Box")));
    ASSERT_EQ(inWorld.size(), 3u);
    for (const auto& f : inWorld) EXPECT_FALSE(f.onControl);
    EXPECT_EQ(w.clicks, 1);

    // A touch that began in the world and slides over the button stays a world touch.
    w.reader->frames.clear();
    w.Touch(Type::PointerDown, *eng::ScreenPointOf(w.Obj("Box")));
    w.Touch(Type::PointerMove, *eng::ScreenPointOf(w.Obj("Top")));
    w.Touch(Type::PointerUp, *eng::ScreenPointOf(w.Obj("Top")));
    for (const auto& f : w.reader->frames) EXPECT_FALSE(f.onControl);
    EXPECT_EQ(w.clicks, 1);
}

TEST(ScreenPoint, IsTheControlsCentreOrTheObjectThroughTheCameraAndNothingOffScreen) {
    ButtonOverWorld w;
    const auto top = eng::ScreenPointOf(w.Obj("Top"));
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->x, 270, 1e-3f);
    EXPECT_NEAR(top->y, 720, 1e-3f);
    // The box is 2.5 units below the view's centre: a quarter of the ten-unit-high view.
    const auto box = eng::ScreenPointOf(w.Obj("Box"));
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->x, 270, 1e-3f);
    EXPECT_NEAR(box->y, 240, 1e-3f);

    w.Obj("Box").transform.localPosition = {0, 0, -20};
    EXPECT_FALSE(eng::ScreenPointOf(w.Obj("Box")).has_value());
    // A control on no canvas has no place on the screen.
    w.Obj("Top").SetParent(nullptr);
    EXPECT_FALSE(eng::ScreenPointOf(w.Obj("Top")).has_value());
}

class CountingPlayer : public eng::Player {
public:
    explicit CountingPlayer(eng::Engine& engine) : eng::Player(engine) {}
    void BeforeFrame() override { ++frames; }
    int gamesPlayed() const override { return 0; }
    int faults() const override { return 0; }
    int frames = 0;
    int loads = 0;

private:
    void OnSceneLoaded(eng::Scene&) override { ++loads; }
};

TEST(PlayerSceneHook, APlayerHearsEverySceneLoadAfterTheHookBeforeItAndPutsThatHookBack) {
    eng::Engine engine;
    engine.RegisterScene("Empty", [](Scene&) {});
    int hostLoads = 0;
    engine.onSceneLoaded = [&](Scene&) { ++hostLoads; };
    {
        CountingPlayer first(engine);
        CountingPlayer second(engine);
        engine.LoadSceneNow("Empty");
        engine.LoadSceneNow("Empty");
        EXPECT_EQ(first.loads, 2);
        EXPECT_EQ(second.loads, 2);
        EXPECT_EQ(hostLoads, 2);
    }
    engine.LoadSceneNow("Empty");
    EXPECT_EQ(hostLoads, 3);
}

TEST(PlayerRegistry, FindsPlayersByScenePlayedScenesKeepTheirOrderAndOthersHaveNone) {
    eng::Engine engine;
    auto entry = std::make_shared<eng::PlayerEntry>();
    entry->modes = {"only"};
    entry->make = [](eng::Engine& e, const eng::PlayerOptions&) { return std::make_unique<CountingPlayer>(e); };
    engine.RegisterPlayer("Zeta", entry);
    engine.RegisterPlayer("Alpha", entry);
    EXPECT_EQ(engine.PlayedScenes(), (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(engine.PlayerFor("Alpha"), engine.PlayerFor("Zeta"));
    EXPECT_EQ(engine.PlayerFor("Beta"), nullptr);

    // Registering a scene again replaces its player in place.
    auto other = std::make_shared<eng::PlayerEntry>(*entry);
    engine.RegisterPlayer("Zeta", other);
    EXPECT_EQ(engine.PlayerFor("Zeta"), other);
    EXPECT_EQ(engine.PlayedScenes(), (std::vector<std::string>{"Zeta", "Alpha"}));
}

}  // namespace
