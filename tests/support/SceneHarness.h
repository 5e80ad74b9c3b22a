// Drives a real scene headless for tests: builds it in an engine with an in-memory preference
// store and a fixed seed, steps frames, and touches objects by name through the real input
// path (pointer dispatch for world objects, the UI system for controls).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"

class BoardManager;
class ShapeChecker;

struct SceneHarness {
    eng::Engine engine;
    eng::Prefs prefs;

    // Stored preferences are written before the scene is built, as on a later launch.
    // registerGames replaces the app's game list (every game) when given.
    explicit SceneHarness(std::string scene, std::uint64_t seed = 1,
                          std::vector<std::pair<std::string, int>> storedPrefs = {},
                          const std::function<void(eng::Engine&)>& registerGames = {});

    void Step(int frames = 1);
    // Whole frames covering at least s seconds.
    void StepSeconds(double s);
    // Steps until done() holds, for at most maxSeconds of frames; whether it came to hold.
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 10);

    // The active object of that name, else an inactive one, else null.
    eng::SceneObject* Obj(std::string_view name);
    template <class T>
    T* Comp(std::string_view objectName) {
        eng::SceneObject* o = Obj(objectName);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // One touch gesture on world objects, a frame per event.
    void Down(std::string_view cubeName);
    void Move(std::string_view cubeName);
    void Up();
    // Press and release on a control (or a world object) in one frame.
    void Tap(std::string_view name);
    // Down on the first, slide over the rest in order, release.
    void Trace(std::vector<std::string> cubeNames);
    // The back key.
    void Back();

    // The text of the object's Text (or of the first Text below it); empty when none.
    std::string TextOf(std::string_view objectName);

    BoardManager& bm();
    ShapeChecker& sc();

private:
    eng::Vec2 PointOf(std::string_view name);
    eng::Vec2 last_{0.0f};
};

// Collects log lines while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int Count(std::string_view prefix) const;

private:
    eng::Log::Sink previous_;
};
