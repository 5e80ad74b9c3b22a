// The host of one run: opens the player's store, the platform, sound and the renderer,
// registers the scenes, and paces the engine's frames (30 per second in a window; as fast
// as possible headless) until the window closes, the frame limit or the script's end.
#pragma once
#include "app/Options.h"

namespace eng {
class Engine;
}

namespace app {

// Every scene the app has, by name.
void RegisterAllScenes(eng::Engine& engine);

// Runs the program as the options say; returns the process exit code.
int RunGame(const Options& options);

}  // namespace app
