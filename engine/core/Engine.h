// The engine steps one frame at a time and owns no loop: the desktop host paces stepFrame()
// at 30 frames per second, tests and scripted runs call it as often as they like.
//
// The order within one frame (the games' timings depend on it):
//   1. platform events -> input state (pointer down/held/up this frame, position, back key);
//   2. pointer dispatch (down, enter, up) to the object under the pointer (scene systems);
//   3. Start() of components not yet started, then Update() of every active component;
//   4. routines whose wait is over resume (frame waits, then second waits in start order),
//      then delayed calls that are due;
//   5. physics step, then trigger and collision callbacks (scene systems);
//   6. tweens and animations advance (scene systems); the frame is drawn; end-of-frame
//      routine waits resume; destroyed objects are swept;
//   7. a pending scene load replaces the whole scene.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"

namespace plat {
// The host queues the platform's events; games read them through Input.
struct InputEvent;
}

namespace eng {

class Prefs;
// Held by pointer, so a change to them rebuilds only the units that use them.
class Random;
class Input;
// Units that reach into the scene include Scene.h themselves.
class Scene;
// Held by pointer: only the scene builders and the host read the games' looks.
class Content;
// Autoplayers are looked up by scene; only the host and tests need their full type.
struct PlayerEntry;
class Mixer;
class GameServices;

// What a game reports when one of its games is over; replays end there.
struct GameEnd {
    std::string mode;  // the game's own name for what was played ("rising", "classic", ...)
    std::int64_t score = 0;
    std::string result;  // how it ended ("top", "level-completed", ...)
};

struct EngineConfig {
    std::uint64_t seed = 1;
    // Headless runs use exactly this frame time, so a run is reproducible.
    bool fixedStep = true;
    double frameSeconds = 1.0 / 30.0;
};

class Engine {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Scenes are registered by name with a builder; loading replaces the running scene at the
    // end of the frame. An unknown name logs one error and leaves the running scene as it is.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    std::vector<std::string> SceneNames() const;
    void LoadScene(const std::string& name);
    // Loads at once (before the first frame, or from tests).
    bool LoadSceneNow(const std::string& name);
    Scene* activeScene() const { return scene_.get(); }
    const std::string& activeSceneName() const;

    // The autoplayer of a scene (see Player.h); scenes without one answer null.
    void RegisterPlayer(const std::string& scene, std::shared_ptr<const PlayerEntry> entry);
    std::shared_ptr<const PlayerEntry> PlayerFor(const std::string& scene) const;
    // Scenes with a player, in the order they were registered.
    std::vector<std::string> PlayedScenes() const;

    void QueueEvent(const plat::InputEvent& e);
    // Runs one frame. realDelta is used only when the step is not fixed.
    void StepFrame(double realDelta = 0);

    // After a frame: when the screen is still (no input this frame or waiting, no touch held,
    // nothing moving, no routine waiting for a frame, no scene load pending), the game time
    // the next routine or delayed call is due, infinity when none is; otherwise nothing. The
    // frames up to then would change nothing, so a front end may pass them by.
    std::optional<double> StillUntil() const;
    // Passes frames of a still screen without running them: the clock and the frame count
    // move on as if they ran. Only for frames StillUntil allows.
    void PassStillFrames(int frames);

    const Time& time() const { return time_; }
    // A replay starts from the time its game was recorded at.
    void SetTime(const Time& t) { time_ = t; }
    Random& random() { return *random_; }
    Random& cosmeticRandom() { return *cosmetic_; }
    Input& input() { return *input_; }
    const EngineConfig& config() const { return config_; }
    // The pictures and clips the games registered with their scenes (none of the engine's own).
    Content& content() { return *content_; }
    const Content& content() const { return *content_; }

    // Shared services, owned by the host and kept across scene loads.
    Prefs* prefs = nullptr;
    Mixer* mixer = nullptr;
    // Outside-service stand-ins (sign-in, achievements, leaderboards, review, analytics).
    GameServices* services = nullptr;
    // Opens a web or store address with the system's opener; false when it could not.
    std::function<bool(const std::string&)> openUrl;
    // The system's preferred language, ISO 639-1 ("en", "tr", ...).
    std::string systemLanguage = "en";
    // Where the player's files live (the store, the analytics log).
    std::string dataDir;
    // Draws the frame (step 6); unset in headless runs with nothing to capture.
    std::function<void(Scene&)> render;
    // Called after every scene load, with the new scene (the host hooks its renderer).
    std::function<void(Scene&)> onSceneLoaded;
    // Targets like the frame rate, as a scene asks for them; the host paces by it.
    int targetFrameRate = 30;

    // A game tells the engine its game is over; the replay recorder listens.
    void GameEnded(const GameEnd& end) {
        if (onGameEnd) onGameEnd(end);
    }
    std::function<void(const GameEnd&)> onGameEnd;
    // The end screens' REPLAY control: plays the game that just ended back, where the host
    // can (unset while a replay plays, and in tests). replayPlace says where that game's
    // replay is kept, for the screen (a file's path; empty when it is only in memory).
    std::function<void()> playLastReplay;
    std::string replayPlace;
    // Replays: called with the scene's name before its builder runs, and with each frame's
    // events before the game sees them.
    std::function<void(const std::string&)> beforeSceneBuild;
    std::function<void(const std::vector<plat::InputEvent>&)> beforeInput;
    // With the number of frames a still screen passed unrun (PassStillFrames).
    std::function<void(int)> onStillFrames;

private:
    void ReplaceScene(const std::string& name);

    EngineConfig config_;
    std::unique_ptr<Content> content_;  // before scene_: its clips outlive the scene's sound sources
    Time time_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Random> cosmetic_;
    std::unique_ptr<Input> input_;
    std::vector<plat::InputEvent> pending_;
    std::map<std::string, SceneBuilder> builders_;
    std::vector<std::pair<std::string, std::shared_ptr<const PlayerEntry>>> players_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
};

}  // namespace eng
