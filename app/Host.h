// The host of one run: opens the player's store, registers the games, opens the platform, sound
// and the renderer, wires them into the engine, and paces the engine's frames (30 per second
// in a window; as fast as possible headless) until the window closes, the frame limit or the
// script's end. Each step is its own function, so another front end (the browser) takes the
// same steps in the same order and replaces only the loop.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "engine/audio/Mixer.h"

namespace eng {
class AudioDevice;
class Engine;
class GameServices;
class Prefs;
class Renderer;
class ReplayRecorder;
}  // namespace eng

namespace plat {
class Platform;
}

namespace app {

class ReplayShelf;

// Why a step stopped the run: one line for the player and the process's exit code.
struct Failure {
    std::string message;
    int code = 1;
};

// What one run holds, filled in by the steps below in their order. Declared so that it is
// taken down the other way round: the engine (and its scene) first, the store last.
struct Session {
    std::filesystem::path dataDir;  // empty: nothing kept on disk
    std::unique_ptr<eng::Prefs> prefs;
    std::unique_ptr<eng::GameServices> services;
    std::unique_ptr<plat::Platform> platform;
    eng::Mixer mixer;
    std::unique_ptr<eng::AudioDevice> audio;
    std::unique_ptr<eng::Renderer> renderer;  // null when nothing is drawn
    std::unique_ptr<eng::Engine> engine;
    // Every game played becomes a replay on the shelf (none while a replay plays).
    std::unique_ptr<ReplayShelf> replays;
    std::unique_ptr<eng::ReplayRecorder> recorder;
    // Handed to the player's store when it opens (Prefs::afterWrite).
    std::function<void()> afterPrefsWrite;
    Session();
    ~Session();
};

// 1. The preference store and the outside-service stand-ins beside it.
std::optional<Failure> OpenStore(const Options& options, Session& session);
// 2. The engine with every game's scenes and players (reads the content files).
std::optional<Failure> RegisterGames(const Options& options, Session& session);
// 3. The window or offscreen surface, the sound device and the renderer.
std::optional<Failure> OpenDevices(const Options& options, Session& session);
// 4. The engine gets the store, the services, the screen, sound and drawing.
std::optional<Failure> WireEngine(const Options& options, Session& session);

// The four steps in their order, then the first scene: what every front end runs at start.
std::optional<Failure> StartSession(const Options& options, Session& session);

// The dump and the screenshot the options ask for, once the run is over.
std::optional<Failure> WriteOutputs(const Options& options, Session& session);

// Runs the program as the options say (the steps, then the frame loop); returns the exit code.
int RunGame(const Options& options);

}  // namespace app
