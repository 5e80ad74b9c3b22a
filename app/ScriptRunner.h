// Plays a parsed script against the engine: touches go down on the screen point of a named
// object (through the UI layout for controls, through the camera for scene objects), waits
// step frames. The host supplies how one frame is run, so a window keeps drawing meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/Script.h"
#include "engine/core/Math.h"

namespace eng {
class Engine;
class SceneObject;
}

namespace app {

class ScriptRunner {
public:
    // frame runs one frame and returns false when the run must stop (frame limit, quit).
    ScriptRunner(eng::Engine& engine, Script script, std::function<bool()> frame);
    // Runs every command; returns false with the message in error when a command fails
    // (the message names the file and line). stopped is set when frame() ended the run.
    bool Run(std::string& error, bool& stopped);

private:
    bool Frames(std::int64_t n);
    // "FILE:LINE: ", the start of a command's message.
    std::string Where(const ScriptCommand& c) const;
    bool PointAt(const ScriptCommand& c, eng::Vec2& out, std::string& error);

    eng::Engine& engine_;
    Script script_;
    std::function<bool()> frame_;
    eng::Vec2 last_{0.0f};
};

}  // namespace app
