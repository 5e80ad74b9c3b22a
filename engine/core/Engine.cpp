/*
 * Steps the game one frame at a time and swaps whole scenes. Events gather in pending_ until
 * StepFrame hands them to the input state, after which systems, updates and routines run against
 * one clock. LoadScene only notes a name for StepFrame to act on at its end, while LoadSceneNow
 * swaps at once; both end in ReplaceScene. StillUntil and PassStillFrames move the clock over
 * frames that would change nothing.
 */
#include "engine/core/Engine.h"

#include "engine/services/GameServices.h"

#include "engine/DefaultSystems.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Input.h"
#include "engine/services/GameServices.h"
#include "platform/InputEvent.h"

namespace eng {

// Both generators follow from the one seed, so a run can be repeated; the xor with a nonzero
// constant gives the cosmetic one a different seed.
Engine::Engine(EngineConfig config)
    : config_(config),
      content_(std::make_unique<Content>()),
      random_(std::make_unique<Random>(config.seed)),
      cosmetic_(std::make_unique<Random>(config.seed ^ 0x5eedc0de5eedc0deULL)),
      input_(std::make_unique<Input>()) {}

// The scene goes first, while the other members are alive for its teardown to use.
Engine::~Engine() { scene_.reset(); }

void Engine::QueueEvent(const plat::InputEvent& e) { pending_.push_back(e); }

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) > 0; }

// Sorted by name, as the map keeps them, unlike PlayedScenes.
std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> names;
    for (auto& [name, _] : builders_) names.push_back(name);
    return names;
}

// A second entry for a scene replaces the first in place, so the scene keeps its position in
// PlayedScenes.
void Engine::RegisterPlayer(const std::string& scene, std::shared_ptr<const PlayerEntry> entry) {
    for (auto& [name, e] : players_) {
        if (name == scene) {
            e = std::move(entry);
            return;
        }
    }
    players_.emplace_back(scene, std::move(entry));
}

std::shared_ptr<const PlayerEntry> Engine::PlayerFor(const std::string& scene) const {
    for (auto& [name, e] : players_)
        if (name == scene) return e;
    return nullptr;
}

std::vector<std::string> Engine::PlayedScenes() const {
    std::vector<std::string> scenes;
    for (auto& [name, _] : players_) scenes.push_back(name);
    return scenes;
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

// A later call in the same frame overrides an earlier one. Checking the name here means the lookup
// in ReplaceScene will find its builder.
void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no scene of that name is registered");
        return;
    }
    pendingLoad_ = name;
}

// Call it between frames only: StepFrame holds a reference to the running scene until its end.
bool Engine::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no scene of that name is registered");
        return false;
    }
    // A load still waiting would otherwise replace the new scene at the end of the next frame.
    pendingLoad_.reset();
    ReplaceScene(name);
    return true;
}

void Engine::ReplaceScene(const std::string& name) {
    // The old scene is gone before the new one is built, so activeScene() is null while the
    // builder runs, and stays null if it throws.
    scene_.reset();
    if (beforeSceneBuild) beforeSceneBuild(name);
    auto next = std::make_unique<Scene>(*this, name);
    InstallDefaultSystems(*next);
    next->BeginBuild();
    builders_.at(name)(*next);  // a builder that throws leaves no half-built scene behind
    scene_ = std::move(next);
    scene_->EndBuild();
    if (onSceneLoaded) onSceneLoaded(*scene_);
}

std::optional<double> Engine::StillUntil() const {
    if (!scene_ || pendingLoad_ || !pending_.empty()) return std::nullopt;
    if (!input_->events().empty() || input_->PointerHeld() || input_->BackPressed()) return std::nullopt;
    const double due = scene_->scheduler().NextDueTime();
    if (due <= time_.time || !scene_->Still()) return std::nullopt;
    return due;
}

void Engine::PassStillFrames(int frames) {
    const double dt = config_.frameSeconds;
    // Adds dt frame by frame instead of frames * dt, so rounding matches a fixed-step run of
    // StepFrame and the clock ends on the same value.
    for (int i = 0; i < frames; ++i) {
        time_.frameCount += 1;
        time_.time += dt;
        time_.realSinceStart += dt;
    }
    if (frames > 0) time_.deltaTime = static_cast<float>(dt);
    if (frames > 0 && onStillFrames) onStillFrames(frames);
}

void Engine::StepFrame(double realDelta) {
    const double dt = config_.fixedStep ? config_.frameSeconds : realDelta;
    // The clock moves first, so hooks, game code and routines all see this frame's time.
    time_.frameCount += 1;
    time_.deltaTime = static_cast<float>(dt);
    time_.time += dt;
    time_.realSinceStart += config_.fixedStep ? dt : realDelta;

    // 1. input
    if (beforeInput) beforeInput(pending_);
    input_->BeginFrame(pending_);
    // Events queued later in this frame wait for the next one.
    pending_.clear();
    // Without a scene a pending load is not reached either, so the first scene has to come from
    // LoadSceneNow.
    if (!scene_) return;
    Scene& s = *scene_;
    const auto& systems = s.systems();
    // 2. pointer dispatch
    for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->OnPointer(s);
    // 3. start, update
    s.StartAndUpdate();
    // 4. routines, delayed calls (the services' answers from their server first)
    if (services) services->Pump();
    s.RunRoutines(time_.time, time_.frameCount);
    // 5. physics
    for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->OnPhysics(s, time_.deltaTime);
    // 6. tweens and animations, drawing, end of frame
    for (std::size_t i = 0; i < systems.size(); ++i) systems[i]->OnAdvance(s, time_.deltaTime);
    if (render) render(s);
    s.RunEndOfFrame(time_.time, time_.frameCount);
    s.SweepDestroyed();
    // 7. scene load
    if (pendingLoad_) {
        // Taken out before the swap, so a LoadScene call made while the new scene builds survives
        // for the next frame.
        std::string name = std::move(*pendingLoad_);
        pendingLoad_.reset();
        ReplaceScene(name);
    }
}

}  // namespace eng
