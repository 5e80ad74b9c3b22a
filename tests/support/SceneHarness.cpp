/*
 * Runs a scene frame by frame and feeds it touches as queued input events, which take effect when
 * the engine is next stepped. Names are resolved to objects and then to screen points, and the
 * last point used is kept so that a release lands where the finger was. Lookups that a gesture
 * depends on throw when they fail, while plain queries give null or empty text. A separate log
 * sink gathers lines for tests to count.
 */
#include "support/SceneHarness.h"

#include <cmath>
#include <stdexcept>

#include "engine/input/ScreenPoint.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "app/Games.h"
#include "game/stackrise/StackriseScene.h"
#include "support/TestAssets.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/ShapeChecker.h"

namespace {
eng::EngineConfig ConfigWithSeed(std::uint64_t seed) {
    eng::EngineConfig c;
    c.seed = seed;
    return c;
}
}  // namespace

SceneHarness::SceneHarness(std::string scene, std::uint64_t seed, std::vector<std::pair<std::string, int>> storedPrefs,
                           const std::function<void(eng::Engine&)>& registerGames)
    : engine(ConfigWithSeed(seed)), prefs(eng::Prefs::InMemory()) {
    for (auto& [key, value] : storedPrefs) prefs.SetInt(key, value);
    engine.prefs = &prefs;
    if (registerGames) registerGames(engine);
    else app::RegisterAllGames(engine, TestAssets());
    // An unknown scene name throws here, so later calls can rely on a loaded scene.
    if (!engine.LoadSceneNow(scene)) throw std::runtime_error("no scene named " + scene);
}

void SceneHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine.StepFrame();
}

void SceneHarness::StepSeconds(double s) {
    // Rounds up to whole frames; the 1e-9 keeps a quotient that rounding left just above a whole
    // number, such as 3.0000000001, from costing a fourth frame.
    Step(static_cast<int>(std::ceil(s / engine.config().frameSeconds - 1e-9)));
}

bool SceneHarness::StepUntil(const std::function<bool()>& done, double maxSeconds) {
    // The limit counts 30 frames to the second, so the default 10 s allows 300 steps. The
    // condition is tested before each step, so one that already holds costs no frame.
    for (int i = 0; i < static_cast<int>(maxSeconds * 30); ++i) {
        if (done()) return true;
        Step();
    }
    // The last step may have been the one that fulfilled it.
    return done();
}

eng::SceneObject* SceneHarness::Obj(std::string_view name) {
    eng::Scene* s = engine.activeScene();
    if (!s) return nullptr;
    if (eng::SceneObject* o = s->Find(name)) return o;
    return s->FindAny(name);
}

eng::Vec2 SceneHarness::PointOf(std::string_view name) {
    eng::SceneObject* o = Obj(name);
    if (!o) throw std::runtime_error("no object named " + std::string(name));
    const std::optional<eng::Vec2> p = eng::ScreenPointOf(*o);
    if (!p) throw std::runtime_error("object " + std::string(name) + " is not on screen");
    return *p;
}

void SceneHarness::Down(std::string_view cubeName) {
    last_ = PointOf(cubeName);
    engine.QueueEvent({plat::InputEvent::Type::PointerDown, 0, last_.x, last_.y});
    Step();
}

void SceneHarness::Move(std::string_view cubeName) {
    last_ = PointOf(cubeName);
    engine.QueueEvent({plat::InputEvent::Type::PointerMove, 0, last_.x, last_.y});
    Step();
}

void SceneHarness::Up() {
    engine.QueueEvent({plat::InputEvent::Type::PointerUp, 0, last_.x, last_.y});
    Step();
}

void SceneHarness::Tap(std::string_view name) {
    last_ = PointOf(name);
    engine.QueueEvent({plat::InputEvent::Type::PointerDown, 0, last_.x, last_.y});
    // Both events are queued before the one step, so press and release fall in the same frame.
    engine.QueueEvent({plat::InputEvent::Type::PointerUp, 0, last_.x, last_.y});
    Step();
}

void SceneHarness::Trace(std::vector<std::string> cubeNames) {
    if (cubeNames.empty()) return;
    // Names move with the cubes; take every point before the touch changes anything.
    std::vector<eng::Vec2> points;
    for (auto& n : cubeNames) points.push_back(PointOf(n));
    last_ = points[0];
    engine.QueueEvent({plat::InputEvent::Type::PointerDown, 0, last_.x, last_.y});
    Step();
    // The first point was used by the press, so three names take four frames: a press, two moves
    // and the release.
    for (std::size_t i = 1; i < points.size(); ++i) {
        last_ = points[i];
        engine.QueueEvent({plat::InputEvent::Type::PointerMove, 0, last_.x, last_.y});
        Step();
    }
    Up();
}

void SceneHarness::Back() {
    engine.QueueEvent({plat::InputEvent::Type::Back});
    Step();
}

std::string SceneHarness::TextOf(std::string_view objectName) {
    eng::SceneObject* o = Obj(objectName);
    if (!o) return {};
    auto* t = o->GetComponentInChildren<eng::Text>(true);
    return t ? t->text : std::string();
}

BoardManager& SceneHarness::bm() {
    auto* b = Comp<BoardManager>("BoardManager");
    if (!b) throw std::runtime_error("the scene has no BoardManager");
    return *b;
}

ShapeChecker& SceneHarness::sc() {
    auto* s = Comp<ShapeChecker>("ShapeChecker");
    if (!s) throw std::runtime_error("the scene has no ShapeChecker");
    return *s;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so captures must end in reverse order of their making.
    previous_ = eng::Log::SetSink([this](eng::LogLevel, std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() { eng::Log::SetSink(previous_); }

int LogCapture::Count(std::string_view prefix) const {
    int n = 0;
    for (auto& l : lines)
        if (std::string_view(l).substr(0, prefix.size()) == prefix) ++n;
    return n;
}
